#include "win/message_queue.h"

#include "qpm/pmwin.h"
#include "win/services.h"

#include <algorithm>

namespace qpm::win::detail {

QMSG takeMessage() {
    auto& s = services();
    while (s.queue.empty()) {
        FrontEnd* fe = frontEnd();
        if (fe == nullptr) {
            QMSG quit{};
            quit.msg = WM_QUIT;
            return quit;
        }
        fe->waitForGesture();
    }
    QMSG message = s.queue.front();
    s.queue.pop_front();
    return message;
}

void dropMessagesFor(HWND hwnd) {
    auto& queue = services().queue;
    std::erase_if(queue, [hwnd](const QMSG& m) { return m.hwnd == hwnd; });
}

} // namespace qpm::win::detail
