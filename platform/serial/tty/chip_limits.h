// What a serial device makes of the settings the kernel keeps for it. The kernel keeps in
// termios whatever it was asked (5 data bits on an FTDI chip that has none), so the driver
// knows from the kernel driver behind the device what its chip cannot do, and refuses that
// before anything is written: a refused request changes nothing, not even for a moment.
#pragma once

#include "serial/tty/device_rates.h"

#include <cstdint>
#include <string_view>

namespace qpm::serial::tty {

// What the kernel says about the device behind a terminal: the name of its driver (the
// `driver` link under /sys/class/tty/NAME/device), the bus that driver sits on, and the USB
// device's release number (bcdDevice), which tells an FTDI chip's generation.
struct DeviceIdentity {
    std::string_view driver; // empty: no device behind the terminal (a pseudo-terminal)
    std::string_view bus;    // "usb-serial", "platform", "pnp", ...
    std::uint16_t release = 0;
};

struct ChipLimits {
    std::string_view driver; // the kernel driver this row describes; empty for any other
    RateMaker rates = RateMaker::Any;
    std::uint8_t dataBits = 0xF; // bit n - 5 set: n data bits are made (5 to 8)
    // What CSTOPB gives with 5 data bits: a 16550 (and a PL2303) sends 1.5 stop bits, the
    // other chips 2. With 6 to 8 data bits it is 2 stop bits everywhere.
    bool oneAndHalfWithFive = true;
    bool markSpace = true; // CMSPAR
    // The driver stops and starts its transmitter (tcflow): USB serial drivers have no stop of
    // their own, so data written while the terminal is stopped leaves at once.
    bool stopsTransmitter = true;
};

// The row of the device's driver. A device with no row of its own gets the kernel's rules:
// what termios keeps, a 16550's divisor where it reports a baud base; on the USB serial bus
// any rate it encodes and no stop of its own.
ChipLimits limitsOf(const DeviceIdentity& device);

// Whether the device makes DATABITS (5 to 8), PARITY (0 none to 4 space) and STOPBITS (0 one,
// 1 one and a half, 2 two) as one character frame.
bool makesFrame(const ChipLimits& limits, std::uint8_t dataBits, std::uint8_t parity,
                std::uint8_t stopBits);

} // namespace qpm::serial::tty
