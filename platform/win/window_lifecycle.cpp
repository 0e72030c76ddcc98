/*
 * Takes a window down together with its client or controls, parent first. Each level runs the
 * window's procedure, unlinks the record, removes it and drops its queued messages before going on
 * to the children.
 */
#include "win/window_lifecycle.h"

#include "qpm/pmwin.h"
#include "win/message_queue.h"
#include "win/services.h"

#include <algorithm>
#include <vector>

namespace qpm::win::detail {

namespace {

// Matters when a control goes alone. When its dialog goes first, the dialog's record is already
// removed and this returns early.
void detachControl(Window& control) {
    Window* dialog = services().windows.find(control.parent, WindowKind::Dialog);
    if (dialog == nullptr) {
        return;
    }
    std::erase(dialog->dialog.controls, control.hwnd);
    if (dialog->dialog.focus == control.hwnd) {
        dialog->dialog.focus = NULLHANDLE;
    }
}

} // namespace

void destroyWindowTree(HWND hwnd, bool sendDestroy) {
    auto& s = services();
    Window* window = s.windows.find(hwnd);
    if (window == nullptr) {
        return;
    }
    if (sendDestroy && window->proc != nullptr) {
        window->proc(hwnd, WM_DESTROY, MPVOID, MPVOID);
        window = s.windows.find(hwnd); // the procedure may have taken it down itself
        if (window == nullptr) {
            return;
        }
    }
    // Copied because the record, and the list in it, is gone after the removal below.
    std::vector<HWND> held = window->dialog.controls;
    if (window->frame.client != NULLHANDLE) {
        held.push_back(window->frame.client);
    }
    if (window->kind == WindowKind::Control) {
        detachControl(*window);
    }
    if (s.mainFrame == hwnd) {
        s.mainFrame = NULLHANDLE;
    }
    s.windows.remove(hwnd);
    dropMessagesFor(hwnd);
    for (HWND child : held) {
        destroyWindowTree(child, sendDestroy);
    }
}

} // namespace qpm::win::detail
