// The one list of the drivers a port URI can name, in the order --help lists them.
#pragma once

#include "serial/driver_row.h"

#include <span>

namespace qpm::options {

std::span<const serial::DriverRow* const> portDrivers();

} // namespace qpm::options
