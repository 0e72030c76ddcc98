// The row of `none`, a COM name with no device behind it: the driver that is not there.
#pragma once

#include "serial/driver_row.h"

namespace qpm::options {

extern const serial::DriverRow kNoPort;

} // namespace qpm::options
