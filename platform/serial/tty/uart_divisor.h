// What a UART's rate divisor can make of its clock. The kernel keeps whatever rate it is asked
// for and quietly runs the nearest one the divisor gives, so the driver judges that itself.
#pragma once

#include <cstdint>

namespace qpm::serial::tty {

// Whether a UART whose divisor 1 gives BASE bits per second comes within 2% of RATE (what an
// asynchronous receiver tolerates, and Linux's own notion of the same rate) with the nearest
// 16-bit divisor.
bool divisorMakesRate(std::uint32_t base, std::uint32_t rate);

// The fastest rate of at most CAP that a divisor makes exactly of BASE.
std::uint32_t fastestDivisorRate(std::uint32_t base, std::uint32_t cap);

} // namespace qpm::serial::tty
