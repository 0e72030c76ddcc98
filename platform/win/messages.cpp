// Posting, sending and dispatching messages, and the default window procedure.
#include "qpm/pmwin.h"
#include "win/control_messages.h"
#include "win/message_queue.h"
#include "win/services.h"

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
