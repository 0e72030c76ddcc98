/*
 * Turns one key press into at most one editing command. `applyKey` has `choose` translate the key,
 * modifiers and character without looking at the field, then carries the command out on the model
 * in a single switch. The clipboard is read for a paste and written for a cut or copy with
 * something selected. A press that maps to no command leaves both model and clipboard alone.
 */
#include "win/entry_keys.h"

#include <cctype>

namespace qpm::win::entry {

namespace {

using res::VirtualKey;

enum class Command : std::uint8_t {
    kNone,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kBackspace,
    kDelete,
    kToggleOverwrite,
    kSelectAll,
    kCut,
    kCopy,
    kPaste,
    kType,
};

struct VirtualKeyCommand {
    VirtualKey key;
    std::uint8_t modifiers;
    Command command;
    bool extend; // Shift held for a motion: select
};

constexpr std::uint8_t kShift = res::kShift;
constexpr std::uint8_t kCtrl = res::kCtrl;

// Modifiers are compared for equality, so a combination without a row, such as Ctrl+Left, is not
// taken. Shift+Backspace has its own row for that reason, and erases like the plain key.
constexpr VirtualKeyCommand kVirtualKeys[] = {
    {VirtualKey::Left, 0, Command::kLeft, false},
    {VirtualKey::Left, kShift, Command::kLeft, true},
    {VirtualKey::Right, 0, Command::kRight, false},
    {VirtualKey::Right, kShift, Command::kRight, true},
    {VirtualKey::Home, 0, Command::kHome, false},
    {VirtualKey::Home, kShift, Command::kHome, true},
    {VirtualKey::End, 0, Command::kEnd, false},
    {VirtualKey::End, kShift, Command::kEnd, true},
    {VirtualKey::Backspace, 0, Command::kBackspace, false},
    {VirtualKey::Backspace, kShift, Command::kBackspace, false},
    {VirtualKey::Delete, 0, Command::kDelete, false},
    {VirtualKey::Delete, kShift, Command::kCut, false},
    {VirtualKey::Insert, 0, Command::kToggleOverwrite, false},
    {VirtualKey::Insert, kCtrl, Command::kCopy, false},
    {VirtualKey::Insert, kShift, Command::kPaste, false},
};

struct ControlLetter {
    char letter; // lower case; Ctrl with either case means the same
    Command command;
};

constexpr ControlLetter kControlLetters[] = {
    {'a', Command::kSelectAll},
    {'x', Command::kCut},
    {'c', Command::kCopy},
    {'v', Command::kPaste},
};

struct Chosen {
    Command command = Command::kNone;
    bool extend = false;
    char character = 0;
};

Chosen choose(VirtualKey key, std::uint8_t modifiers, char character) {
    if (key == VirtualKey::None) {
        const bool commandKey = (modifiers & (res::kCtrl | res::kAlt)) != 0;
        if (modifiers == res::kCtrl) {
            // `std::tolower` is undefined for negative values other than EOF, hence the cast to
            // unsigned char first.
            const char lower =
                static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
            for (const ControlLetter& entry : kControlLetters) {
                if (entry.letter == lower) {
                    return {entry.command, false, 0};
                }
            }
        }
        // Ctrl or Alt keeps a printable character from being typed: Alt+X yields no command and
        // stays with the dialog. Shift alone does not block it.
        if (!commandKey && isEntryCharacter(character)) {
            return {Command::kType, false, character};
        }
        return {};
    }
    // Space is a virtual key of its own, and types a blank (Shift+Space too).
    if (key == VirtualKey::Space && (modifiers & ~kShift) == 0) {
        return {Command::kType, false, ' '};
    }
    for (const VirtualKeyCommand& entry : kVirtualKeys) {
        if (entry.key == key && entry.modifiers == modifiers) {
            return {entry.command, entry.extend, 0};
        }
    }
    return {};
}

void copySelection(const EntryText& entry, Clipboard& clipboard) {
    // With nothing selected the clipboard keeps what it held instead of being emptied.
    if (entry.hasSelection()) {
        clipboard.setText(entry.selected());
    }
}

} // namespace

KeyOutcome applyKey(EntryText& entry, const EntryRules& rules, VirtualKey key,
                    std::uint8_t modifiers, char character, Clipboard& clipboard) {
    const Chosen chosen = choose(key, modifiers, character);
    bool changed = false;
    switch (chosen.command) {
    case Command::kNone:
        return {};
    case Command::kLeft:
        move(entry, Motion::kLeft, chosen.extend);
        break;
    case Command::kRight:
        move(entry, Motion::kRight, chosen.extend);
        break;
    case Command::kHome:
        move(entry, Motion::kHome, chosen.extend);
        break;
    case Command::kEnd:
        move(entry, Motion::kEnd, chosen.extend);
        break;
    case Command::kBackspace:
        changed = eraseBackward(entry, rules);
        break;
    case Command::kDelete:
        changed = eraseForward(entry, rules);
        break;
    case Command::kToggleOverwrite:
        toggleOverwrite(entry);
        break;
    case Command::kSelectAll:
        selectAll(entry);
        break;
    case Command::kCut:
        // A read-only field keeps its text, so a cut there would only copy: it does nothing.
        if (!rules.readOnly) {
            // The copy has to come before the erase, which removes the selected characters and
            // collapses the selection.
            copySelection(entry, clipboard);
            changed = eraseSelection(entry, rules);
        }
        break;
    case Command::kCopy:
        copySelection(entry, clipboard);
        break;
    case Command::kPaste:
        // The string returned by `text()` lives until the end of this statement, so the view
        // passed to `typeText` stays valid throughout the paste.
        changed = typeText(entry, rules, clipboard.text());
        break;
    case Command::kType:
        changed = typeCharacter(entry, rules, chosen.character);
        break;
    }
    // A recognised key counts as taken even when it changes nothing: Backspace at position 0 gives
    // {true, false}, so the dialog does not act on it.
    return {true, changed};
}

} // namespace qpm::win::entry
