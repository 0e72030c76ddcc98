/*
 * Hands out queued messages in posting order; on an empty queue it lets the front end wait for a
 * gesture and then looks again, or makes up a WM_QUIT when there is no front end.
 */
#include "win/message_queue.h"

#include "qpm/pmwin.h"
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
        // An empty answer means one gesture has passed, not that the queue has ended.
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
