// A local serial device through POSIX termios and the Linux serial ioctls.
#pragma once

#include "serial/port.h"

#include <memory>
#include <string>
#include <vector>

namespace qpm::serial::tty {

// The device at `path` (e.g. /dev/ttyUSB0); nothing is opened until Device::open. Its UUCP lock
// file is looked for in LOCKDIRS (the system's lock directories unless a test gives its own).
std::unique_ptr<Device> makeDevice(const std::string& path);
std::unique_ptr<Device> makeDevice(const std::string& path, std::vector<std::string> lockDirs);

} // namespace qpm::serial::tty
