/*
 * Translates Qt key events into the key presses of the window services by two routes: a table
 * lookup for named keys, and the event's text or key code for printable ASCII characters. Both
 * share one modifier translation and give nullopt for a key outside their set. Space is in both
 * sets, so a caller that tries both gets the answer of the one it asks first.
 */
#include "frontend/qt/key_map.h"

#include <array>

namespace qpm::qtfe {

namespace {

using res::VirtualKey;

struct KeyName {
    int qtKey;
    VirtualKey key;
};

// Return and the keypad's Enter are two Qt keys with one name here. The count has to match the
// rows: a spare element would be zeroed and match an event whose key code is 0.
constexpr std::array<KeyName, 28> kKeys{{
    {Qt::Key_Backspace, VirtualKey::Backspace},
    {Qt::Key_Tab, VirtualKey::Tab},
    {Qt::Key_Return, VirtualKey::Enter},
    {Qt::Key_Enter, VirtualKey::Enter},
    {Qt::Key_Escape, VirtualKey::Esc},
    {Qt::Key_Space, VirtualKey::Space},
    {Qt::Key_Delete, VirtualKey::Delete},
    {Qt::Key_Insert, VirtualKey::Insert},
    {Qt::Key_Home, VirtualKey::Home},
    {Qt::Key_End, VirtualKey::End},
    {Qt::Key_Left, VirtualKey::Left},
    {Qt::Key_Right, VirtualKey::Right},
    {Qt::Key_Up, VirtualKey::Up},
    {Qt::Key_Down, VirtualKey::Down},
    {Qt::Key_PageUp, VirtualKey::PageUp},
    {Qt::Key_PageDown, VirtualKey::PageDown},
    {Qt::Key_F1, VirtualKey::F1},
    {Qt::Key_F2, VirtualKey::F2},
    {Qt::Key_F3, VirtualKey::F3},
    {Qt::Key_F4, VirtualKey::F4},
    {Qt::Key_F5, VirtualKey::F5},
    {Qt::Key_F6, VirtualKey::F6},
    {Qt::Key_F7, VirtualKey::F7},
    {Qt::Key_F8, VirtualKey::F8},
    {Qt::Key_F9, VirtualKey::F9},
    {Qt::Key_F10, VirtualKey::F10},
    {Qt::Key_F11, VirtualKey::F11},
    {Qt::Key_F12, VirtualKey::F12},
}};

// Qt's other modifiers, such as Meta and the keypad's, are dropped.
std::uint8_t modifiersOf(Qt::KeyboardModifiers modifiers) {
    std::uint8_t bits = res::kNoModifier;
    if (modifiers & Qt::ShiftModifier) {
        bits |= res::kShift;
    }
    if (modifiers & Qt::ControlModifier) {
        bits |= res::kCtrl;
    }
    if (modifiers & Qt::AltModifier) {
        bits |= res::kAlt;
    }
    return bits;
}

bool isPrintableAscii(char16_t code) {
    return code >= 0x20 && code <= 0x7E;
}

} // namespace

std::optional<win::KeyPress> characterPressOf(const QKeyEvent& event) {
    const std::uint8_t modifiers = modifiersOf(event.modifiers());
    // With Ctrl or Alt the text is a control code or nothing; the key names the letter.
    if ((modifiers & (res::kCtrl | res::kAlt)) != 0) {
        const int key = event.key();
        // The letter is lower case even with Shift: Ctrl+Shift+C gives 'a' + 2 = 'c', and Shift
        // stays in the modifier bits.
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return win::KeyPress{VirtualKey::None, modifiers,
                                 static_cast<char>('a' + (key - Qt::Key_A))};
        }
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            return win::KeyPress{VirtualKey::None, modifiers,
                                 static_cast<char>('0' + (key - Qt::Key_0))};
        }
        return std::nullopt;
    }
    const QString text = event.text();
    // Refuses empty text, a surrogate pair (two units long) and control characters such as
    // Backspace's 0x08.
    if (text.size() != 1 || !isPrintableAscii(text.front().unicode())) {
        return std::nullopt;
    }
    return win::KeyPress{VirtualKey::None, modifiers, static_cast<char>(text.front().unicode())};
}

std::optional<win::KeyPress> keyPressOf(const QKeyEvent& event) {
    // Qt reports Shift+Tab as a key of its own.
    if (event.key() == Qt::Key_Backtab) {
        // Shift is set even if the event does not report it, as Backtab implies it.
        return win::KeyPress{VirtualKey::Tab, static_cast<std::uint8_t>(
                                                  modifiersOf(event.modifiers()) | res::kShift)};
    }
    for (const KeyName& name : kKeys) {
        if (name.qtKey == event.key()) {
            return win::KeyPress{name.key, modifiersOf(event.modifiers())};
        }
    }
    return std::nullopt;
}

} // namespace qpm::qtfe
