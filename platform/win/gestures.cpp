// The operator's gestures, as the front end hands them in: on the main window (menu,
// accelerator keys, closing) and on the controls of the open dialog. A key goes to the open
// dialog when there is one. Gestures decide nothing the manager does not: they post the
// messages a click, a key or a spin means, and change a control's state through its part.
#include "qpm/pmwin.h"
#include "win/controls.h"
#include "win/entry_keys.h"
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

// ---- Entry fields: the editing model (win/entry_editing.h) on a control's record ----------

// The desktop's clipboard is the front end's.
class FrontEndClipboard final : public entry::Clipboard {
  public:
    std::string text() override {
        FrontEnd* fe = frontEnd();
        return fe == nullptr ? std::string{} : fe->clipboardText();
    }
    void setText(std::string_view text) override {
        tell([&](FrontEnd& fe) { fe.setClipboardText(text); });
    }
};

// Runs one editing step on the field's record: the front end hears of any change (the cursor
// and selection are drawn too) and the dialog gets EN_CHANGE when the text changed.
template <typename Step> auto editEntry(Window& field, Step&& step) {
    entry::EntryText model{field.text, field.control.cursor, field.control.anchor,
                           field.control.overwrite};
    const entry::EntryRules rules{field.control.textLimit, isReadOnlyEntry(field.style)};
    auto outcome = std::forward<Step>(step)(model, rules);
    const bool textChanged = model.text != field.text;
    const bool shownChanged = textChanged || model.cursor != field.control.cursor ||
                              model.anchor != field.control.anchor ||
                              model.overwrite != field.control.overwrite;
    field.text = std::move(model.text);
    field.control.cursor = model.cursor;
    field.control.anchor = model.anchor;
    field.control.overwrite = model.overwrite;
    if (shownChanged) {
        controlChanged(field);
    }
    if (textChanged) {
        postControl(field, EN_CHANGE);
    }
    return outcome;
}

// The field takes the focus whether or not the operator may change it.
Window& focusEntry(ControlTarget& target) {
    setDialogFocus(*target.dialog, target.control->hwnd);
    return *target.control;
}

bool entryKey(Window& field, KeyPress key) {
    FrontEndClipboard clipboard;
    return editEntry(field,
                     [&](entry::EntryText& model, const entry::EntryRules& rules) {
                         return entry::applyKey(model, rules, key.key, key.modifiers, key.character,
                                                clipboard);
                     })
        .taken;
}

// Up/Down, and Left/Right on radio buttons, move to the next or previous button of the
// group; an automatic one is marked on arrival as a click would, a plain one only takes the
// focus.
bool radioKey(Window& dialog, Window& radio, KeyPress key) {
    if (key.modifiers != res::kNoModifier) {
        return false;
    }
    const bool backwards = key.key == res::VirtualKey::Up || key.key == res::VirtualKey::Left;
    if (!backwards && key.key != res::VirtualKey::Down && key.key != res::VirtualKey::Right) {
        return false;
    }
    Window* next = radioNeighbour(radio, backwards);
    if (next == nullptr || next == &radio) {
        return true;
    }
    setDialogFocus(dialog, next->hwnd);
    if (isAutomaticRadio(next->style)) {
        checkExclusively(*next);
        postControl(*next, BN_CLICKED);
    }
    return true;
}

void spinStep(Window& spinButton, SpinDirection direction) {
    const std::int32_t step = direction == SpinDirection::kUp ? 1 : -1;
    if (setSpinIndex(spinButton, spinButton.control.spinIndex + step)) {
        postControl(spinButton, SPBN_CHANGE);
    }
}

// Up and Down step the focused spin button, as its arrows do.
bool spinKey(Window& spinButton, KeyPress key) {
    if (key.modifiers != res::kNoModifier ||
        (key.key != res::VirtualKey::Up && key.key != res::VirtualKey::Down)) {
        return false;
    }
    spinStep(spinButton,
             key.key == res::VirtualKey::Up ? SpinDirection::kUp : SpinDirection::kDown);
    return true;
}

// The key the control with the focus takes for itself, before the dialog's own keys.
bool focusedControlKey(Window& dialog, Window& focus, KeyPress key) {
    switch (focus.control.kind) {
    case Kind::EntryField:
        return entryKey(focus, key);
    case Kind::RadioButton:
        return radioKey(dialog, focus, key);
    case Kind::SpinButton:
        return spinKey(focus, key);
    default:
        return false;
    }
}

bool isCloseKey(KeyPress key) {
    return key.key == res::VirtualKey::F4 && key.modifiers == res::kAlt;
}

bool isMenuKey(KeyPress key) {
    return key.key == res::VirtualKey::F10 && key.modifiers == res::kNoModifier;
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

// A key meant for the open dialog: first the focused control's own (editing, arrows in a
// radio group, spin steps), then Esc (and Alt+F4, which closes the dialog as Esc does), Enter,
// Tab and Space.
GestureResult dialogKey(Window& dialog, KeyPress key) {
    Window* focus = services().windows.find(dialog.dialog.focus);
    if (focus != nullptr && focusedControlKey(dialog, *focus, key)) {
        return GestureResult::kOk;
    }
    if (isCloseKey(key)) {
        postCommand(dialog.hwnd, DID_CANCEL, CMDSRC_OTHER);
        return GestureResult::kOk;
    }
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
            setDialogFocusSelecting(dialog, next);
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
            if (key.key != res::VirtualKey::None && entry.key == key.key &&
                entry.modifiers == key.modifiers) {
                postCommand(frame->frame.client, entry.command, CMDSRC_ACCELERATOR);
                return GestureResult::kOk;
            }
        }
    }
    // The frame's own keys, after the program's table: closing, also where no window manager
    // turns Alt+F4 into a close request, and F10 for the menu bar.
    if (isCloseKey(key)) {
        WinPostMsg(frame->frame.client, WM_CLOSE, MPVOID, MPVOID);
    } else if (isMenuKey(key) && frame->frame.menu != nullptr) {
        const HWND hwnd = frame->hwnd;
        tell([hwnd](FrontEnd& fe) { fe.menuBarActivated(hwnd); });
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
    editEntry(focusEntry(target), [](entry::EntryText& model, const entry::EntryRules& rules) {
        if (!rules.readOnly) {
            entry::replaceText(model, std::string{});
        }
        return true;
    });
    return GestureResult::kOk;
}

GestureResult typeChar(std::uint16_t controlId, char ch) {
    ControlTarget target = findEntryField(controlId);
    if (target.result != GestureResult::kOk) {
        return target.result;
    }
    editEntry(focusEntry(target), [ch](entry::EntryText& model, const entry::EntryRules& rules) {
        return entry::typeCharacter(model, rules, ch);
    });
    return GestureResult::kOk;
}

GestureResult selectText(std::uint16_t controlId, std::size_t anchor, std::size_t cursor) {
    ControlTarget target = findEntryField(controlId);
    if (target.result != GestureResult::kOk) {
        return target.result;
    }
    editEntry(focusEntry(target), [=](entry::EntryText& model, const entry::EntryRules&) {
        entry::placeCursor(model, anchor, false);
        entry::placeCursor(model, cursor, true);
        return true;
    });
    return GestureResult::kOk;
}

GestureResult insertText(std::uint16_t controlId, std::size_t at, std::string_view text) {
    ControlTarget target = findEntryField(controlId);
    if (target.result != GestureResult::kOk) {
        return target.result;
    }
    editEntry(focusEntry(target), [=](entry::EntryText& model, const entry::EntryRules& rules) {
        entry::placeCursor(model, at, false);
        return entry::typeText(model, rules, text);
    });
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
    spinStep(spinButton, direction);
    return GestureResult::kOk;
}

} // namespace gestures

} // namespace qpm::win
