// Names of the keys and modifiers an accelerator is written with, e.g. F3 or Alt+Backspace.
#pragma once

#include "win/resources.h"

#include <optional>
#include <string>
#include <string_view>

namespace qvrc {

struct KeyChord {
    qpm::res::VirtualKey key = qpm::res::VirtualKey::None;
    std::uint8_t modifiers = qpm::res::kNoModifier;
};

struct KeyChordResult {
    std::optional<KeyChord> chord;
    std::string error; // why the text names no chord
};

// Modifiers (Shift, Ctrl, Alt) joined to one virtual key by '+', the key last.
KeyChordResult parseKeyChord(std::string_view text);

std::string_view virtualKeyName(qpm::res::VirtualKey key);

} // namespace qvrc
