// The `show` event: the open dialog, its focus, and one line per control in template order.
#pragma once

#include "win/frontend.h"

#include <string>
#include <vector>

namespace qpm::scriptfe {

// The transcript lines of `dialog`, without line ends.
std::vector<std::string> listDialog(const win::DialogView& dialog);

} // namespace qpm::scriptfe
