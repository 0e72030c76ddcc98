#include "frontend/script/key_names.h"

#include <array>
#include <cctype>
#include <utility>

namespace qpm::scriptfe {
namespace {

using res::VirtualKey;

constexpr std::array<std::pair<std::string_view, VirtualKey>, 29> kKeys{{
    {"Backspace", VirtualKey::Backspace},
    {"Tab", VirtualKey::Tab},
    {"Enter", VirtualKey::Enter},
    {"Esc", VirtualKey::Esc},
    {"Escape", VirtualKey::Esc},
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
    {"Return", VirtualKey::Enter},
}};

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kModifiers{{
    {"Shift+", res::kShift},
    {"Ctrl+", res::kCtrl},
    {"Control+", res::kCtrl},
    {"Alt+", res::kAlt},
}};

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<win::KeyPress> parseKeyName(std::string_view name) {
    win::KeyPress press;
    bool more = true;
    while (more) {
        more = false;
        for (const auto& [prefix, bit] : kModifiers) {
            if (name.size() > prefix.size() && sameLetters(name.substr(0, prefix.size()), prefix)) {
                if (press.modifiers & bit) {
                    return std::nullopt;
                }
                press.modifiers = static_cast<std::uint8_t>(press.modifiers | bit);
                name.remove_prefix(prefix.size());
                more = true;
                break;
            }
        }
    }
    for (const auto& [keyName, key] : kKeys) {
        if (sameLetters(name, keyName)) {
            press.key = key;
            return press;
        }
    }
    return std::nullopt;
}

} // namespace qpm::scriptfe
