// Messages: the queue, posting, sending and dispatching, and both default procedures.
#include "win/messages.h"

#include "qpm/pmwin.h"
#include "win/controls.h"
#include "win/services.h"

#include <algorithm>

namespace qpm::win::detail {

std::optional<QMSG> pollMessage() {
    auto& queue = services().queue;
    if (!queue.empty()) {
        const QMSG message = queue.front();
        queue.pop_front();
        return message;
    }
    FrontEnd* fe = frontEnd();
    if (fe == nullptr) {
        QMSG quit{};
        quit.msg = WM_QUIT;
        return quit;
    }
    fe->waitForGesture();
    return std::nullopt;
}

QMSG takeMessage() {
    for (;;) {
        if (const auto message = pollMessage()) {
            return *message;
        }
    }
}

void dropMessagesFor(HWND hwnd) {
    auto& queue = services().queue;
    std::erase_if(queue, [hwnd](const QMSG& m) { return m.hwnd == hwnd; });
}

} // namespace qpm::win::detail

using namespace qpm::win::detail;

BOOL WinGetMsg(HAB /*hab*/, PQMSG pqmsg, HWND /*hwndFilter*/, ULONG /*msgFilterFirst*/,
               ULONG /*msgFilterLast*/) {
    const QMSG message = takeMessage();
    if (pqmsg != nullptr) {
        *pqmsg = message;
    }
    return message.msg == WM_QUIT ? FALSE : TRUE;
}

MRESULT WinDispatchMsg(HAB /*hab*/, PQMSG pqmsg) {
    if (pqmsg == nullptr) {
        return nullptr;
    }
    return WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

// NULLHANDLE posts to the queue itself (WM_QUIT); any other target must exist.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& s = services();
    if (hwnd != NULLHANDLE && s.windows.find(hwnd) == nullptr) {
        return FALSE;
    }
    QMSG message{};
    message.hwnd = hwnd;
    message.msg = msg;
    message.mp1 = mp1;
    message.mp2 = mp2;
    s.queue.push_back(message);
    return TRUE;
}

// Controls answer their own messages; a window without a procedure gets the default one of its
// kind.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* window = services().windows.find(hwnd);
    if (window == nullptr) {
        return nullptr;
    }
    if (window->kind == WindowKind::Control) {
        return controlMessage(*window, msg, mp1, mp2);
    }
    PFNWP proc = window->proc;
    if (proc == nullptr) {
        return window->kind == WindowKind::Dialog ? WinDefDlgProc(hwnd, msg, mp1, mp2)
                                                  : WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    return proc(hwnd, msg, mp1, mp2);
}

MRESULT WinDefWindowProc(HWND /*hwnd*/, ULONG msg, MPARAM /*mp1*/, MPARAM /*mp2*/) {
    if (msg == WM_CLOSE) {
        WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
    }
    return nullptr;
}

// A command ends the dialog with the command's id, as WinDismissDlg would.
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM /*mp2*/) {
    if (msg == WM_COMMAND) {
        if (Window* dialog = services().windows.find(hwnd, WindowKind::Dialog)) {
            markDialogEnded(*dialog, SHORT1FROMMP(mp1));
        }
    }
    return nullptr;
}
