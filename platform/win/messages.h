// The message queue of the window services, for WinGetMsg and for every modal loop.
#pragma once

#include "qpm/pmtypes.h"

#include <optional>

namespace qpm::win::detail {

// Takes the next message, or asks the front end for one gesture when the queue is empty and
// answers nothing (the gesture may have posted nothing, or changed what the caller waits for).
// Without a front end nobody can ever post again, so an empty queue yields WM_QUIT.
std::optional<QMSG> pollMessage();

// Takes the next message, asking the front end for gestures while the queue is empty.
QMSG takeMessage();

// Forgets the messages posted to `hwnd`, which is going away.
void dropMessagesFor(HWND hwnd);

} // namespace qpm::win::detail
