// The windows: classes, the standard frame window with its client, window texts, finding a
// window by id, and taking windows down.
#pragma once

#include "qpm/pmtypes.h"

namespace qpm::win::detail {

// Sends WM_DESTROY to a window that has a procedure, then removes it, its client or controls,
// and the messages still queued for any of them. While an error unwinds, `sendDestroy` is false:
// no procedure is called then.
void destroyWindowTree(HWND hwnd, bool sendDestroy = true);

} // namespace qpm::win::detail
