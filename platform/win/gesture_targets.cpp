/*
 * Finds the control a gesture is meant for, from the top of the dialog stack down to the window
 * table, and posts the resulting messages. Posting only queues them, so the window procedure acts
 * later.
 */
#include "win/gesture_targets.h"

#include "qpm/pmwin.h"
#include "win/services.h"

namespace qpm::win::detail {

Window* activeDialogWindow() {
    auto& s = services();
    return s.dialogStack.empty() ? nullptr : s.windows.find(s.dialogStack.back());
}

ControlTarget findControl(std::uint16_t controlId) {
    ControlTarget target;
    target.dialog = activeDialogWindow();
    if (target.dialog == nullptr) {
        target.result = GestureResult::kNoDialog;
        return target;
    }
    // Asking for the kind Control rules out a client window, which `WinWindowFromID` can also
    // return.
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
    // The control's id goes into the low half of the first parameter, the notification into the
    // high half.
    WinPostMsg(control.parent, WM_CONTROL, MPFROM2SHORT(control.id, notification),
               MPFROMLONG(control.hwnd));
}

} // namespace qpm::win::detail
