/*
 * Reads a key chord by cutting the text at each '+' from the left. A piece with a '+' after it
 * must be a modifier and sets its bit; the piece with none after it is looked up as the key and
 * ends the loop. The first piece that does not fit ends the reading with a message and no chord.
 */
#include "rc/key_names.h"

#include "win/key_names.h"

#include <array>
#include <utility>

namespace qvrc {

namespace {

using qpm::res::VirtualKey;

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 3> kModifiers = {{
    {"Shift", qpm::res::kShift},
    {"Ctrl", qpm::res::kCtrl},
    {"Alt", qpm::res::kAlt},
}};

} // namespace

std::string_view virtualKeyName(VirtualKey key) {
    return qpm::res::virtualKeyName(key);
}

// "Alt+Backspace" takes two passes: "Alt" sets its bit and four characters are dropped, then
// "Backspace" is the key.
KeyChordResult parseKeyChord(std::string_view text) {
    KeyChord chord;
    while (true) {
        std::size_t plus = text.find('+');
        std::string_view part = text.substr(0, plus);
        // Also catches empty text and a trailing '+': "Alt+" leaves nothing for the second pass.
        if (part.empty()) {
            return {std::nullopt, "a '+' without a key name beside it"};
        }
        if (plus == std::string_view::npos) {
            if (const auto key = qpm::res::findVirtualKey(part, qpm::res::LetterCase::kExact)) {
                chord.key = *key;
                return {chord, {}};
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
