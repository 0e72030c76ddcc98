// The operator's gestures on the controls of the open dialog.
#include "qpm/pmwin.h"
#include "win/control_messages.h"
#include "win/control_styles.h"
#include "win/focus.h"
#include "win/gesture_targets.h"
#include "win/radio_group.h"
#include "win/services.h"

namespace qpm::win {

namespace detail {

namespace {

using Kind = res::ControlKind;

// Walks the controls in the dialog's order and returns the first match, so the earlier of two
// candidates wins. Handles missing from the window table are skipped; null means nothing matched.
Window* findButton(const Window& dialog, bool (*wanted)(const Window&)) {
    for (HWND hwnd : dialog.dialog.controls) {
        Window* control = services().windows.find(hwnd);
        if (control != nullptr && wanted(*control)) {
            return control;
        }
    }
    return nullptr;
}

bool isPushButton(const Window& w) {
    return w.control.kind == Kind::PushButton;
}

bool isDefaultPushButton(const Window& w) {
    return isPushButton(w) && isDefaultButton(w.style);
}

// A control of another kind changes the result to kWrongKind but stays set in the target, so
// callers must test the result, not the pointer.
ControlTarget findEntryField(std::uint16_t controlId) {
    ControlTarget target = findControl(controlId);
    if (target.control != nullptr && target.control->control.kind != Kind::EntryField) {
        target.result = GestureResult::kWrongKind;
    }
    return target;
}

// Entry fields hold one line of printable text: control characters would end or break it.
bool isTypeable(char ch) {
    // Where char is signed, a byte such as 0xE9 would be -23 and fail the lower bound; as 233 it
    // passes.
    const auto code = static_cast<unsigned char>(ch);
    return code >= 0x20 && code != 0x7F;
}

void setEntryText(Window& entry, std::string text) {
    // Unchanged text raises no notification, so clearing an empty field posts no EN_CHANGE.
    if (entry.text == text) {
        return;
    }
    entry.text = std::move(text);
    controlChanged(entry);
    postControl(entry, EN_CHANGE);
}

// The field takes the focus whether or not the operator may change it.
Window* focusEntry(ControlTarget& target) {
    // Both pointers are dereferenced unchecked, so callers must have seen kOk first.
    setDialogFocus(*target.dialog, target.control->hwnd);
    Window* entry = target.control;
    return isReadOnlyEntry(entry->style) ? nullptr : entry;
}

} // namespace

void activate(Window& dialog, Window& control) {
    if (isTabStop(control.style)) {
        setDialogFocus(dialog, control.hwnd);
    }
    switch (control.control.kind) {
    case Kind::PushButton:
        postCommand(dialog.hwnd, control.id, CMDSRC_PUSHBUTTON);
        break;
    case Kind::RadioButton:
        if (isAutomaticRadio(control.style)) {
            // The marks move before BN_CLICKED is queued, so its handler finds the new choice in
            // place. A radio button that isn't automatic keeps its mark here and only reports the
            // click.
            checkExclusively(control);
        }
        postControl(control, BN_CLICKED);
        break;
    default:
        break;
    }
}

// Answers kOk even when the key has no effect, as with Enter when there is no button to press.
GestureResult dialogKey(Window& dialog, KeyPress key) {
    Window* focus = services().windows.find(dialog.dialog.focus);
    switch (key.key) {
    case res::VirtualKey::Esc:
        postCommand(dialog.hwnd, DID_CANCEL, CMDSRC_OTHER);
        break;
    case res::VirtualKey::Enter: {
        // A focused push button takes Enter ahead of the default one; with the focus elsewhere or
        // nowhere, the first default push button is used.
        Window* button = focus != nullptr && isPushButton(*focus)
                             ? focus
                             : findButton(dialog, isDefaultPushButton);
        if (button != nullptr) {
            postCommand(dialog.hwnd, button->id, CMDSRC_PUSHBUTTON);
        }
        break;
    }
    case res::VirtualKey::Tab: {
        const HWND next = nextTabStop(dialog, (key.modifiers & res::kShift) != 0);
        if (next != NULLHANDLE) {
            setDialogFocus(dialog, next);
        }
        break;
    }
    case res::VirtualKey::Space:
        if (focus != nullptr &&
            (focus->control.kind == Kind::PushButton || focus->control.kind == Kind::RadioButton)) {
            activate(dialog, *focus);
        }
        break;
    default:
        break;
    }
    return GestureResult::kOk;
}

} // namespace detail

namespace gestures {

using namespace detail;

GestureResult click(std::uint16_t controlId) {
    ControlTarget target = findControl(controlId);
    if (target.result == GestureResult::kOk) {
        activate(*target.dialog, *target.control);
    }
    return target.result;
}

GestureResult clearText(std::uint16_t controlId) {
    ControlTarget target = findEntryField(controlId);
    if (target.result != GestureResult::kOk) {
        return target.result;
    }
    // Null here means a read-only field: it has taken the focus, its text stays, and the caller
    // still gets kOk.
    if (Window* entry = focusEntry(target)) {
        setEntryText(*entry, std::string{});
    }
    return GestureResult::kOk;
}

GestureResult typeChar(std::uint16_t controlId, char ch) {
    ControlTarget target = findEntryField(controlId);
    if (target.result != GestureResult::kOk) {
        return target.result;
    }
    Window* entry = focusEntry(target);
    // The limit is tested before appending: with textLimit 3, a character is added at size 2 and
    // dropped at size 3, still with kOk.
    if (entry != nullptr && isTypeable(ch) && entry->text.size() < entry->control.textLimit) {
        setEntryText(*entry, entry->text + ch);
    }
    return GestureResult::kOk;
}

GestureResult spin(std::uint16_t controlId, SpinDirection direction) {
    ControlTarget target = findControl(controlId);
    if (target.result != GestureResult::kOk) {
        return target.result;
    }
    Window& spinButton = *target.control;
    if (spinButton.control.kind != Kind::SpinButton) {
        return GestureResult::kWrongKind;
    }
    const std::int32_t step = direction == SpinDirection::kUp ? 1 : -1;
    const std::int32_t before = spinButton.control.spinIndex;
    // From index 4, up asks for 5 and down for 3. No bound is checked here: from 0, down passes on
    // -1, and SPBN_CHANGE follows only when setSpinIndex returns true.
    if (setSpinIndex(spinButton, before + step)) {
        postControl(spinButton, SPBN_CHANGE);
    }
    return GestureResult::kOk;
}

} // namespace gestures

} // namespace qpm::win
