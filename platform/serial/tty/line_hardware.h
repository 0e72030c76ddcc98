// What a UART driver tells beyond termios: interrupt counters, transmitter-empty status,
// RS-485 RTS-on-send and the clock behind its rate divisor. Each sits in a file of its own,
// built only where the kernel headers have the ioctl; without it the call answers ENOSYS.
// Where the port itself lacks the ioctl (a pseudo-terminal) the kernel answers ENOTTY or EINVAL.
#pragma once

#include <cstdint>

namespace qpm::serial::tty {

// The port's interrupt counters, which only ever grow.
struct Counters {
    std::uint32_t cts = 0, dsr = 0, ring = 0, dcd = 0; // modem line changes (ring: trailing edges)
    std::uint32_t rx = 0, tx = 0;                      // characters received and sent
    std::uint32_t frame = 0, overrun = 0, parity = 0, brk = 0;
    std::uint32_t bufferOverrun = 0; // characters lost because the receive buffer was full
};

// Each returns 0 or an errno.
int readCounters(int fd, Counters& counters);
int readTransmitterEmpty(int fd, bool& empty);
int readRtsOnSend(int fd, bool& on);
int writeRtsOnSend(int fd, bool on);
// The rate that divisor 1 gives (the UART clock / 16); 0 where the port does not say.
int readBaudBase(int fd, std::uint32_t& baudBase);

} // namespace qpm::serial::tty
