// The operator's gestures, as the front end hands them in: on the main window (menu,
// accelerator keys, closing) and on the controls of the open dialog. A key goes to the open
// dialog when there is one. Gestures decide nothing the manager does not: they post the
// messages a click, a key or a spin means, and change a control's state through its part.
#include "qpm/pmwin.h"
#include "win/controls.h"
#include "win/frontend.h"
#include "win/services.h"

#include <cstdint>
#include <span>
#include <string>

namespace qpm::win {

namespace detail {

namespace {

using Kind = res::ControlKind;

// ---- What the gestures act on, and the messages they post ----------------------------------

// The dialog on top of the stack, or null while none is open.
Window* activeDialogWindow() {
    auto& s = services();
    return s.dialogStack.empty() ? nullptr : s.windows.find(s.dialogStack.back());
}

// A control of the active dialog, or the reason why there is none.
struct ControlTarget {
    Window* dialog = nullptr;
    Window* control = nullptr;
    GestureResult result = GestureResult::kOk;
};

ControlTarget findControl(std::uint16_t controlId) {
    ControlTarget target;
    target.dialog = activeDialogWindow();
    if (target.dialog == nullptr) {
        target.result = GestureResult::kNoDialog;
        return target;
    }
    target.control = services().windows.find(WinWindowFromID(target.dialog->hwnd, controlId),
                                             WindowKind::Control);
    if (target.control == nullptr) {
        target.result = GestureResult::kNoSuchControl;
    }
    return target;
}

void postCommand(HWND target, std::uint16_t command, USHORT source) {
    WinPostMsg(target, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(source, FALSE));
}

void postControl(const Window& control, USHORT notification) {
    WinPostMsg(control.parent, WM_CONTROL, MPFROM2SHORT(control.id, notification),
               MPFROMLONG(control.hwnd));
}

// The main window's frame while the operator may use it, or why it may not be used.
GestureResult mainWindowState(Window*& frame) {
    auto& s = services();
    frame = s.windows.find(s.mainFrame, WindowKind::Frame);
    if (frame == nullptr) {
        return GestureResult::kNoMainWindow;
    }
    if (!s.dialogStack.empty()) {
        return GestureResult::kDialogOpen;
    }
    return GestureResult::kOk;
}

// ---- The open dialog ----------------------------------------------------------------------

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

ControlTarget findEntryField(std::uint16_t controlId) {
    ControlTarget target = findControl(controlId);
    if (target.control != nullptr && target.control->control.kind != Kind::EntryField) {
        target.result = GestureResult::kWrongKind;
    }
    return target;
}

// Entry fields hold one line of printable text: control characters would end or break it.
bool isTypeable(char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code >= 0x20 && code != 0x7F;
}

void setEntryText(Window& entry, std::string text) {
    if (entry.text == text) {
        return;
    }
    entry.text = std::move(text);
    controlChanged(entry);
    postControl(entry, EN_CHANGE);
}

// The field takes the focus whether or not the operator may change it.
Window* focusEntry(ControlTarget& target) {
    setDialogFocus(*target.dialog, target.control->hwnd);
    Window* entry = target.control;
    return isReadOnlyEntry(entry->style) ? nullptr : entry;
}

// What a click (or Space) on a control does.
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
            checkExclusively(control);
        }
        postControl(control, BN_CLICKED);
        break;
    default:
        break;
    }
}

// A key meant for the open dialog (Esc, Enter, Tab, Space).
GestureResult dialogKey(Window& dialog, KeyPress key) {
    Window* focus = services().windows.find(dialog.dialog.focus);
    switch (key.key) {
    case res::VirtualKey::Esc:
        postCommand(dialog.hwnd, DID_CANCEL, CMDSRC_OTHER);
        break;
    case res::VirtualKey::Enter: {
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

// ---- The main window ----------------------------------------------------------------------

const res::MenuItem* findItem(std::span<const res::MenuItem> items, std::uint16_t id) {
    for (const res::MenuItem& item : items) {
        if (item.id == id) {
            return &item;
        }
        if (const res::MenuItem* inner = findItem(item.submenu, id)) {
            return inner;
        }
    }
    return nullptr;
}

} // namespace

} // namespace detail

std::string_view describe(GestureResult result) {
    switch (result) {
    case GestureResult::kOk:
        return "done";
    case GestureResult::kNoDialog:
        return "no dialog is open";
    case GestureResult::kNoSuchControl:
        return "the open dialog has no such control";
    case GestureResult::kWrongKind:
        return "the control is of the wrong kind for this";
    case GestureResult::kDialogOpen:
        return "the main window cannot be used while a dialog is open";
    case GestureResult::kNoSuchMenuItem:
        return "the menu has no such item";
    case GestureResult::kNoMainWindow:
        return "there is no main window";
    }
    return "unknown result";
}

namespace gestures {

using namespace detail;

// An item that holds items only opens its submenu; a plain item, or one whose submenu is
// empty, is a command.
GestureResult menuCommand(std::uint16_t itemId) {
    Window* frame = nullptr;
    if (const GestureResult state = mainWindowState(frame); state != GestureResult::kOk) {
        return state;
    }
    const res::MenuItem* item =
        frame->frame.menu == nullptr ? nullptr : findItem(frame->frame.menu->items, itemId);
    if (item == nullptr) {
        return GestureResult::kNoSuchMenuItem;
    }
    if (item->submenu.empty()) {
        postCommand(frame->frame.client, item->id, CMDSRC_MENU);
    }
    return GestureResult::kOk;
}

GestureResult key(KeyPress key) {
    if (Window* dialog = activeDialogWindow()) {
        return dialogKey(*dialog, key);
    }
    Window* frame = nullptr;
    if (const GestureResult state = mainWindowState(frame); state != GestureResult::kOk) {
        return state;
    }
    if (const res::AcceleratorTable* table = frame->frame.accelerators) {
        for (const res::Accelerator& entry : table->entries) {
            if (entry.key == key.key && entry.modifiers == key.modifiers) {
                postCommand(frame->frame.client, entry.command, CMDSRC_ACCELERATOR);
                break;
            }
        }
    }
    return GestureResult::kOk;
}

GestureResult requestClose() {
    Window* frame = nullptr;
    if (const GestureResult state = mainWindowState(frame); state != GestureResult::kOk) {
        return state;
    }
    WinPostMsg(frame->frame.client, WM_CLOSE, MPVOID, MPVOID);
    return GestureResult::kOk;
}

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
    if (setSpinIndex(spinButton, before + step)) {
        postControl(spinButton, SPBN_CHANGE);
    }
    return GestureResult::kOk;
}

} // namespace gestures

} // namespace qpm::win
