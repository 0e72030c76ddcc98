// Creating a dialog's windows from its parsed template: the second step of building it.
#pragma once

#include "qpm/pmtypes.h"
#include "win/dialog_template.h"

namespace qpm::win::detail {

// Creates the dialog window and one control window per planned control, in template order.
HWND createDialog(const DialogPlan& plan, HWND parent, HWND owner, PFNWP proc);

} // namespace qpm::win::detail
