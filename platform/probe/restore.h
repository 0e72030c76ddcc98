// Putting the port back as it was found: every setting whose original the probe read and that
// now differs (or no longer reads) is set again, twice at most, and what still differs is named.
#pragma once

#include "probe/fields.h"
#include "probe/requester.h"

#include <string>
#include <vector>

namespace qpm::probe {

// Sets back what differs from `original` in `current`; answers the snapshot afterwards.
Snapshot restoreDiffering(Requester& port, const Snapshot& original, const Snapshot& current);

// The settings that `final` does not show as in `original`, one line each.
std::vector<std::string> unrestored(const Snapshot& original, const Snapshot& final);

} // namespace qpm::probe
