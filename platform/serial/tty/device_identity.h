// Which kernel driver is behind a terminal, as sysfs tells it: the class device of the
// terminal's device number links to the device the driver serves, and that to its driver and
// its bus; the USB device above a USB serial port carries the chip's release number. A terminal
// with no device behind it (a console, the USB gadget's tty, a pseudo-terminal) is known by its
// tty driver, which /proc/tty/drivers names by device number.
#pragma once

#include <cstdint>
#include <string>

namespace qpm::serial::tty {

struct DeviceNames {
    std::string driver; // empty where no device is behind the terminal (a pseudo-terminal)
    std::string bus;
    std::uint16_t release = 0; // bcdDevice of the USB device above the port; 0 where none
    std::string ttyDriver;     // the tty driver's name ("pts", "ttyS", "hvc"); empty: unknown
    bool serialCore = false;   // the serial core runs the port: its sysfs node has `uartclk`
};

// What sysfs (mounted at SYSFS) and procfs (at PROCFS) say of the terminal open on FD. Whatever
// cannot be read stays empty: the driver then applies the kernel's own rules.
DeviceNames identifyDevice(int fd, const std::string& sysfs = "/sys",
                           const std::string& procfs = "/proc");

} // namespace qpm::serial::tty
