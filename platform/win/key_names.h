// The names of the virtual keys, as resource scripts and operator scripts write them.
//
// Header-only, so the resource compiler can use it without linking the window services.
#pragma once

#include "win/resources.h"

#include <array>
#include <cctype>
#include <optional>
#include <string_view>

namespace qpm::res {

struct KeyName {
    std::string_view name;
    VirtualKey key;
};

// The size must match the rows: one row too many does not compile, and one too few leaves an entry
// with an empty name that an empty lookup would match.
inline constexpr std::array<KeyName, 27> kKeyNames{{
    {"Backspace", VirtualKey::Backspace},
    {"Tab", VirtualKey::Tab},
    {"Enter", VirtualKey::Enter},
    {"Esc", VirtualKey::Esc},
    {"Space", VirtualKey::Space},
    {"Delete", VirtualKey::Delete},
    {"Insert", VirtualKey::Insert},
    {"Home", VirtualKey::Home},
    {"End", VirtualKey::End},
    {"Left", VirtualKey::Left},
    {"Right", VirtualKey::Right},
    {"Up", VirtualKey::Up},
    {"Down", VirtualKey::Down},
    {"PageUp", VirtualKey::PageUp},
    {"PageDown", VirtualKey::PageDown},
    {"F1", VirtualKey::F1},
    {"F2", VirtualKey::F2},
    {"F3", VirtualKey::F3},
    {"F4", VirtualKey::F4},
    {"F5", VirtualKey::F5},
    {"F6", VirtualKey::F6},
    {"F7", VirtualKey::F7},
    {"F8", VirtualKey::F8},
    {"F9", VirtualKey::F9},
    {"F10", VirtualKey::F10},
    {"F11", VirtualKey::F11},
    {"F12", VirtualKey::F12},
}};

enum class LetterCase { kExact, kIgnored };

inline bool sameKeyName(std::string_view a, std::string_view b, LetterCase letterCase) {
    // Names of different length leave here as unequal, so the loop below can index both views with
    // one counter.
    if (letterCase == LetterCase::kExact || a.size() != b.size()) {
        return a == b;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, hence the casts to
        // unsigned char.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The whole name must match: "F1" does not find F10, and "esc" finds Esc only with kIgnored. An
// empty or unknown name gives nullopt.
inline std::optional<VirtualKey> findVirtualKey(std::string_view name, LetterCase letterCase) {
    for (const KeyName& entry : kKeyNames) {
        if (sameKeyName(name, entry.name, letterCase)) {
            return entry.key;
        }
    }
    return std::nullopt;
}

// The fallback "None" has no row in the table, so findVirtualKey does not turn it back into a key.
inline std::string_view virtualKeyName(VirtualKey key) {
    for (const KeyName& entry : kKeyNames) {
        if (entry.key == key) {
            return entry.name;
        }
    }
    return "None";
}

} // namespace qpm::res
