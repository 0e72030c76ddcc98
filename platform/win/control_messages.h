// The messages the dialog controls answer themselves (BM_*, EM_*, SPBM_*).
#pragma once

#include "qpm/pmtypes.h"
#include "win/window_table.h"

#include <string>

namespace qpm::win::detail {

// Answers `msg` for `control`; a message the control's kind does not know answers 0.
MRESULT controlMessage(Window& control, ULONG msg, MPARAM mp1, MPARAM mp2);

// The spin button shows item `index`; an index outside its array changes nothing.
bool setSpinIndex(Window& spin, std::int32_t index);

// What a spin button shows: its current item, nothing while its array is empty.
std::string shownItem(const ControlState& spin);

// Tells the front end that a control's state changed.
void controlChanged(const Window& control);

} // namespace qpm::win::detail
