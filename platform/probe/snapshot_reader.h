// Reading every setting of the port in one go: the snapshot each trial is judged by.
#pragma once

#include "probe/fields.h"
#include "probe/requester.h"

namespace qpm::probe {

Snapshot readSnapshot(Requester& port);

} // namespace qpm::probe
