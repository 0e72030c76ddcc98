// Which kernel driver is behind a terminal, as sysfs tells it: the class device of the
// terminal's device number links to the device the driver serves, and that to its driver and
// its bus; the USB device above a USB serial port carries the chip's release number.
#pragma once

#include <cstdint>
#include <string>

namespace qpm::serial::tty {

struct DeviceNames {
    std::string driver; // empty where no device is behind the terminal (a pseudo-terminal)
    std::string bus;
    std::uint16_t release = 0; // bcdDevice of the USB device above the port; 0 where none
};

// What sysfs (mounted at SYSFS) says of the terminal open on FD. Whatever cannot be read stays
// empty: the driver then applies the kernel's own rules.
DeviceNames identifyDevice(int fd, const std::string& sysfs = "/sys");

} // namespace qpm::serial::tty
