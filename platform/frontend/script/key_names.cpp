#include "frontend/script/key_names.h"

#include "win/key_names.h"

#include <array>
#include <utility>

namespace qpm::scriptfe {
namespace {

using res::VirtualKey;

// Names operators also write for the keys of the shared table.
constexpr std::array<res::KeyName, 2> kAliases{{
    {"Escape", VirtualKey::Esc},
    {"Return", VirtualKey::Enter},
}};

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kModifiers{{
    {"Shift+", res::kShift},
    {"Ctrl+", res::kCtrl},
    {"Control+", res::kCtrl},
    {"Alt+", res::kAlt},
}};

} // namespace

std::optional<win::KeyPress> parseKeyName(std::string_view name) {
    win::KeyPress press;
    bool more = true;
    while (more) {
        more = false;
        for (const auto& [prefix, bit] : kModifiers) {
            if (name.size() > prefix.size() &&
                res::sameKeyName(name.substr(0, prefix.size()), prefix,
                                 res::LetterCase::kIgnored)) {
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
    // A single printable character: typed at the cursor of the focused entry field, or with
    // Ctrl one of its commands (Ctrl+A, Ctrl+X, Ctrl+C, Ctrl+V).
    if (name.size() == 1 && name[0] >= 0x21 && name[0] <= 0x7E) {
        press.character = name[0];
        return press;
    }
    if (const auto key = res::findVirtualKey(name, res::LetterCase::kIgnored)) {
        press.key = *key;
        return press;
    }
    for (const res::KeyName& alias : kAliases) {
        if (res::sameKeyName(name, alias.name, res::LetterCase::kIgnored)) {
            press.key = alias.key;
            return press;
        }
    }
    return std::nullopt;
}

} // namespace qpm::scriptfe
