// Radio groups: a run of radio buttons in template order that starts at a WS_GROUP radio button
// (or after a control of another kind) and ends before the next WS_GROUP control or non-radio.
#pragma once

#include "qpm/pmtypes.h"
#include "win/window_table.h"

#include <vector>

namespace qpm::win::detail {

// The radio buttons of the group that `radio` belongs to, in template order.
std::vector<Window*> radioGroupOf(const Window& radio);

// Checks `radio` and unchecks the rest of its group, telling the front end of each change.
void checkExclusively(Window& radio);

// Sets one button's mark; answers the previous one and tells the front end if it changed.
bool setCheck(Window& button, bool checked);

} // namespace qpm::win::detail
