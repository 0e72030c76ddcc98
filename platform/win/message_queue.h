// Taking messages from the queue, for WinGetMsg and for every modal loop.
#pragma once

#include "qpm/pmtypes.h"

namespace qpm::win::detail {

// Takes the next message, asking the front end for gestures while the queue is empty. Without
// a front end nobody can ever post again, so an empty queue yields WM_QUIT.
QMSG takeMessage();

// Forgets the messages posted to `hwnd`, which is going away.
void dropMessagesFor(HWND hwnd);

} // namespace qpm::win::detail
