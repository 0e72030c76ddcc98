// The platform's own view of an open port beside the program's services: the line's counters.
#pragma once

#include "qpm/pmtypes.h"
#include "serial/line_counters.h"

#include <optional>

namespace qpm::dos {

// What the driver behind `handle` counts of its line; nothing where it keeps no counters or the
// handle is not open.
std::optional<serial::LineCounters> lineCounters(HFILE handle);

} // namespace qpm::dos
