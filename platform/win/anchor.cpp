// The anchor block and the message queue of the program's one thread.
#include "qpm/pmwin.h"
#include "win/services.h"

namespace {

// Both handles are fixed nonzero values, distinct from NULLHANDLE.
constexpr HAB kAnchor = 1;
constexpr HMQ kQueue = 1;

} // namespace

using qpm::win::detail::services;

HAB WinInitialize(ULONG /*flOptions*/) {
    auto& s = services();
    if (s.switches.initialize) {
        return NULLHANDLE;
    }
    // Calls are not counted: initializing twice gives the same handle, and one WinTerminate ends
    // it.
    s.anchorActive = true;
    return kAnchor;
}

BOOL WinTerminate(HAB hab) {
    auto& s = services();
    if (hab != kAnchor || !s.anchorActive) {
        return FALSE;
    }
    // The queue is left alone, and WinDestroyMsgQueue still accepts its handle afterwards.
    s.anchorActive = false;
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG /*cmsg*/) {
    auto& s = services();
    if (s.switches.createMsgQueue || hab != kAnchor || !s.anchorActive) {
        return NULLHANDLE;
    }
    s.queueActive = true;
    return kQueue;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    auto& s = services();
    if (hmq != kQueue || !s.queueActive) {
        return FALSE;
    }
    s.queueActive = false;
    // Messages still waiting are dropped, so they cannot turn up in a queue created later.
    s.queue.clear();
    return TRUE;
}
