// Copies of the manager's state as the front ends read them.
#include "win/views.h"

#include "qpm/pmwin.h"
#include "win/controls.h"
#include "win/services.h"

namespace qpm::win {

namespace detail {

ControlView makeControlView(const Window& control) {
    const ControlState& c = control.control;
    ControlView view;
    view.hwnd = control.hwnd;
    view.id = control.id;
    view.kind = c.kind;
    view.style = control.style;
    view.box = c.box;
    view.text = control.text;
    view.checked = c.checked;
    view.textLimit = c.textLimit;
    view.spinItems = c.spinItems;
    view.spinIndex = c.spinIndex;
    view.cursor = c.cursor;
    view.anchor = c.anchor;
    view.overwrite = c.overwrite;
    // The same style bits mean different things for different kinds, so they are read only once
    // the kind is known. The other kinds keep the view's defaults.
    switch (c.kind) {
    case res::ControlKind::RadioButton:
        view.automatic = isAutomaticRadio(control.style);
        break;
    case res::ControlKind::EntryField:
        view.readOnly = isReadOnlyEntry(control.style);
        break;
    case res::ControlKind::SpinButton:
        view.readOnly = (control.style & SPBS_READONLY) != 0;
        // Replaces the window text copied above: a spin button shows an entry of its list.
        view.text = shownItem(c);
        break;
    default:
        break;
    }
    return view;
}

DialogView makeDialogView(const Window& dialog) {
    auto& windows = services().windows;
    DialogView view;
    view.hwnd = dialog.hwnd;
    view.id = dialog.dialog.templateId;
    view.title = dialog.text;
    view.box = dialog.dialog.box;
    view.frameFlags = dialog.frameFlags;
    for (HWND hwnd : dialog.dialog.controls) {
        // A handle without a record is skipped, so the view can hold fewer controls than the
        // dialog lists; the order stays that of the list.
        if (const Window* control = windows.find(hwnd)) {
            view.controls.push_back(makeControlView(*control));
        }
    }
    // With no focus the handle is NULLHANDLE, which the table never hands out, so focusId keeps
    // its default.
    if (const Window* focus = windows.find(dialog.dialog.focus)) {
        view.focusId = focus->id;
    }
    return view;
}

} // namespace detail

std::optional<DialogView> activeDialog() {
    auto& s = detail::services();
    if (s.dialogStack.empty()) {
        return std::nullopt;
    }
    // The last dialog on the stack is the active one. If its record is gone the answer is empty;
    // the dialogs beneath it are not tried.
    const detail::Window* dialog = s.windows.find(s.dialogStack.back());
    if (dialog == nullptr) {
        return std::nullopt;
    }
    return detail::makeDialogView(*dialog);
}

std::optional<MainWindowView> mainWindow() {
    auto& s = detail::services();
    // WinCreateStdWindow sets mainFrame only after the client has accepted WM_CREATE, and
    // destroyWindowTree clears it, so a first window still being created is not reported here.
    const detail::Window* frame = s.windows.find(s.mainFrame);
    if (frame == nullptr) {
        return std::nullopt;
    }
    MainWindowView view;
    view.frame = frame->hwnd;
    view.client = frame->frame.client;
    view.title = frame->text;
    // Menu, accelerators and icon are null if the frame lacked the matching FCF flag or the lookup
    // found nothing.
    view.menu = frame->frame.menu;
    view.accelerators = frame->frame.accelerators;
    view.icon = frame->frame.icon;
    view.frameFlags = frame->frameFlags;
    return view;
}

} // namespace qpm::win
