// The termios driver's row among the drivers (serial/driver_row.h): `tty:PATH` or a bare
// absolute path.
#pragma once

#include "serial/driver_row.h"

#include <string>

namespace qpm::serial::tty {

struct UriSettings {
    std::string path; // the device node
};

extern const DriverRow kRegistration;

} // namespace qpm::serial::tty
