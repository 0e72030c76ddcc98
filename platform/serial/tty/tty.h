// A local serial device through POSIX termios and the Linux serial ioctls.
#pragma once

#include "serial/port.h"

#include <memory>
#include <string>

namespace qpm::serial::tty {

// The device at `path` (e.g. /dev/ttyUSB0); nothing is opened until Device::open.
std::unique_ptr<Device> makeDevice(const std::string& path);

} // namespace qpm::serial::tty
