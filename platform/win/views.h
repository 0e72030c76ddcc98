// Copies of the manager's state as the front ends read them.
#pragma once

#include "win/frontend.h"
#include "win/window_table.h"

namespace qpm::win::detail {

ControlView makeControlView(const Window& control);
DialogView makeDialogView(const Window& dialog);

} // namespace qpm::win::detail
