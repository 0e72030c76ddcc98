// What a serial device makes of the settings the kernel keeps for it. The kernel keeps in
// termios whatever it was asked (5 data bits on an FTDI chip that has none), so the driver
// knows from the kernel driver behind the device what its chip cannot do, and refuses that
// before anything is written: a refused request changes nothing, not even for a moment.
#pragma once

#include "serial/tty/device_rates.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qpm::serial::tty {

// What the kernel says about the device behind a terminal: the name of its driver (the
// `driver` link under /sys/class/tty/NAME/device), the bus that driver sits on, the USB
// device's release number (bcdDevice), which tells an FTDI chip's generation, the name of the
// tty driver (/proc/tty/drivers), which is all a terminal with no device behind it has, and
// whether the serial core runs the port (its sysfs node has `uartclk`).
struct DeviceIdentity {
    std::string_view driver; // empty: no device behind the terminal (a pseudo-terminal)
    std::string_view bus;    // "usb-serial", "usb", "platform", "pnp", "pci", ...
    std::uint16_t release = 0;
    std::string_view ttyDriver; // "pts", "ttyGS", "hvc", ...; empty where it cannot be read
    bool serialCore = false;
};

// Which of the kernel's names a row is known by.
enum class KeyKind : std::uint8_t {
    DeviceDriver, // the driver of the device behind the terminal (usb_serial_driver, usb_driver,
                  // platform or PCI driver), as its `driver` link names it
    TtyDriver,    // the tty driver itself (its `name`), for terminals with no device behind them
};

struct ChipLimits {
    KeyKind kind = KeyKind::DeviceDriver;
    std::string_view key;    // the name this row is found by; empty for a driver with no row
    std::string_view source; // the kernel source file that registers the name (linux-source)
    RateMaker rates = RateMaker::Any;
    std::uint8_t dataBits = 0xF; // bit n - 5 set: n data bits are made (5 to 8)
    // What CSTOPB gives with 5 data bits: a 16550 (and a PL2303) sends 1.5 stop bits, the
    // other chips 2. With 6 to 8 data bits it is 2 stop bits everywhere.
    bool oneAndHalfWithFive = true;
    bool markSpace = true; // CMSPAR
    // The kernel holds what the terminal has to send while it is stopped (tcflow): the serial
    // core, a pseudo-terminal and the virtual console do; the other drivers send at once.
    bool stopsTransmitter = false;
};

// Every row of the table, for the tests that check each against the kernel source.
std::span<const ChipLimits> driverRows();

// The row of the device's driver. A device with no row of its own gets the kernel's rules:
// a port of the serial core divides its baud base as a 16550 does and stops its transmitter;
// any other takes any rate it can encode and has no stop of its own.
ChipLimits limitsOf(const DeviceIdentity& device);

// Whether the terminal has no bit rate or framing of its own: the kernel puts back whatever it
// is asked for, so only the settings it has are made.
inline bool settingsFixed(const ChipLimits& limits) {
    return limits.rates == RateMaker::Fixed;
}

// Whether the device makes DATABITS (5 to 8), PARITY (0 none to 4 space) and STOPBITS (0 one,
// 1 one and a half, 2 two) as one character frame.
bool makesFrame(const ChipLimits& limits, std::uint8_t dataBits, std::uint8_t parity,
                std::uint8_t stopBits);

} // namespace qpm::serial::tty
