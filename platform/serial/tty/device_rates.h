// The bit rates a serial device really makes of its clock. The kernel is no witness: the 8250
// driver keeps any rate it is asked for and runs the nearest its divisor gives, and USB serial
// drivers write the requested rate back into termios whatever the chip was programmed with
// (ftdi_sio at 183 bit/s overflows its divisor and still reports 183). So the driver works out
// from each device's own divisor arithmetic which rate a request runs at, before it asks.
#pragma once

#include <cstdint>

namespace qpm::serial::tty {

// How a device divides its clock. Each USB chip's arithmetic is the one its Linux driver uses
// to program it (drivers/usb/serial in the kernel source).
enum class RateMaker : std::uint8_t {
    Any,     // a terminal that takes any rate it can encode (a pseudo-terminal, an unknown device)
    Uart,    // a 16550-style UART: a 16-bit divisor of its baud base (TIOCGSERIAL)
    FtdiSio, // the original FTDI SIO: a fixed set of ten rates, 300 to 115200
    FtdiAm,  // FT8U232AM: 3 MHz over a 14-bit divisor with 0, 1/8, 1/4 or 1/2
    FtdiBm,  // FT232B/R, FT2232C, FT-X: 3 MHz over a 14-bit divisor with any eighth
    FtdiH,   // FT2232H/FT4232H/FT232H: 12 MHz from 1200 up, below that as FtdiBm
    Cp210x,  // CP210x: the rates of Silicon Labs' table (AN205), 300 up
    Pl2303,  // PL2303 (HX): the chip's own rates exactly, others by mantissa and exponent
    Ch341,   // CH340/CH341: 48 MHz over a prescaler and an 8-bit divisor, 46 up
    // A terminal with no bit rate of its own (a console, the USB gadget's tty, the generic USB
    // serial driver): the kernel puts back any rate it is asked for, so only the current one is
    // made.
    Fixed,
};

struct RateModel {
    RateMaker maker = RateMaker::Any;
    std::uint32_t baudBase = 0;  // Uart: the rate divisor 1 gives; 0 while the port does not say
    std::uint32_t fixedRate = 0; // Fixed: the rate the terminal has
};

// The rate the device runs when it is asked for RATE; 0 where it makes none for that request
// (a divisor out of range, a rate below what the chip reaches). Any: RATE itself.
double madeRate(const RateModel& model, std::uint32_t rate);

// Whether a request for RATE runs within 2% of it (what an asynchronous receiver tolerates,
// and Linux's own notion of the same rate).
bool makesRate(const RateModel& model, std::uint32_t rate);

struct RateBounds {
    std::uint32_t lowest = 0;  // 0: no rate in the range is made
    std::uint32_t highest = 0; // a rate the device makes, capped at the range's top
};

// The lowest and highest rate of FROM..TO that the device makes: the rates it runs for the
// lowest and the highest request it takes (57600 for a 115200 UART, whose divisor 2 also takes
// 58000; 300 for a CP210x, which takes 294 as 300), capped at TO (an FT232B's fastest request
// under 65535 runs just above it).
RateBounds madeBounds(const RateModel& model, std::uint32_t from, std::uint32_t to);

} // namespace qpm::serial::tty
