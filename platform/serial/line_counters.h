// What a line's driver counts of itself, where it keeps counters (Linux's TIOCGICOUNT).
#pragma once

#include <cstdint>

namespace qpm::serial {

struct LineCounters {
    std::uint64_t received = 0;
    std::uint64_t transmitted = 0;
    std::uint64_t frame = 0;
    std::uint64_t parity = 0;
    std::uint64_t overrun = 0; // the UART's own receive overruns
    std::uint64_t breaks = 0;
    std::uint64_t bufferOverrun = 0; // the driver's receive buffer overflowed
};

} // namespace qpm::serial
