#include "key_names.h"

#include <array>
#include <utility>

namespace qvrc {

namespace {

using qpm::res::VirtualKey;

struct KeyName {
    std::string_view name;
    VirtualKey key;
};

constexpr std::array<KeyName, 27> kKeys = {{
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

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 3> kModifiers = {{
    {"Shift", qpm::res::kShift},
    {"Ctrl", qpm::res::kCtrl},
    {"Alt", qpm::res::kAlt},
}};

} // namespace

std::string_view virtualKeyName(VirtualKey key) {
    for (const KeyName& entry : kKeys) {
        if (entry.key == key) {
            return entry.name;
        }
    }
    return "None";
}

KeyChordResult parseKeyChord(std::string_view text) {
    KeyChord chord;
    while (true) {
        std::size_t plus = text.find('+');
        std::string_view part = text.substr(0, plus);
        if (part.empty()) {
            return {std::nullopt, "a '+' without a key name beside it"};
        }
        if (plus == std::string_view::npos) {
            for (const KeyName& entry : kKeys) {
                if (entry.name == part) {
                    chord.key = entry.key;
                    return {chord, {}};
                }
            }
            return {std::nullopt, "unknown key '" + std::string{part} + "'"};
        }
        bool known = false;
        for (const auto& [name, bit] : kModifiers) {
            if (name == part) {
                if ((chord.modifiers & bit) != 0) {
                    return {std::nullopt, "modifier " + std::string{part} + " named twice"};
                }
                chord.modifiers |= bit;
                known = true;
            }
        }
        if (!known) {
            return {std::nullopt,
                    "unknown modifier '" + std::string{part} + "' (use Shift, Ctrl or Alt)"};
        }
        text.remove_prefix(plus + 1);
    }
}

} // namespace qvrc
