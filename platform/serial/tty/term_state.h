// The terminal settings the driver works on, whichever kernel interface carries them.
//
// The flag words and the indices of `cc` have the values of <termios.h> (on Linux they are the
// kernel's own); the bit rate is a number of bits per second, so a build with termios2 can hold
// any rate and a build without it only the standard ones.
#pragma once

#include <array>
#include <cstdint>

namespace qpm::serial::tty {

struct TermState {
    std::uint32_t iflag = 0;
    std::uint32_t oflag = 0;
    std::uint32_t cflag = 0;
    std::uint32_t lflag = 0;
    std::array<std::uint8_t, 32> cc{};
    std::uint32_t rate = 0; // output rate, bits per second; 0 is the hang-up rate
    std::uint8_t line = 0;  // line discipline, carried so a write needs no read before it

    bool operator==(const TermState&) const = default;
};

// Each returns 0 or the errno of the failing call. A write sets every field of `state`, so it
// takes a state read from the same terminal.
int readTermState(int fd, TermState& state);
int writeTermState(int fd, const TermState& state);

// Puts `rate` into `state` (the rate code of cflag, input rate equal to output rate). False
// when this build cannot express the rate: without termios2 only the standard rates exist.
bool encodeRate(TermState& state, std::uint32_t rate);

// The lowest and highest rate this build can express at all (the port may narrow them).
std::uint32_t lowestEncodableRate();
std::uint32_t highestEncodableRate();

// The standard rate table of <termios.h>: the cflag code of a rate, and back (0: none).
std::uint32_t standardRateCode(std::uint32_t rate);
std::uint32_t rateOfStandardCode(std::uint32_t code);

} // namespace qpm::serial::tty
