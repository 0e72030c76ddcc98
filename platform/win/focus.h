// The focus inside dialogs and the order of their tab stops.
#pragma once

#include "qpm/pmtypes.h"
#include "win/window_table.h"

namespace qpm::win::detail {

// Gives the focus to `control` of `dialog` (NULLHANDLE: to no control); the front end hears of
// it only when the focus really moves.
void setDialogFocus(Window& dialog, HWND control);

// The tab stop after (or before) the focused one, wrapping around; none when the dialog has no
// tab stop. With no focus, the first (or last) tab stop.
HWND nextTabStop(const Window& dialog, bool backwards);

HWND firstTabStop(const Window& dialog);

} // namespace qpm::win::detail
