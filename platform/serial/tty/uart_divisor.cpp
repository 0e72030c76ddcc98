#include "serial/tty/uart_divisor.h"

#include <algorithm>

namespace qpm::serial::tty {

namespace {
constexpr std::uint64_t kDivisorMax = 0xFFFF;
}

bool divisorMakesRate(std::uint32_t base, std::uint32_t rate) {
    if (base == 0 || rate == 0) {
        return false;
    }
    // Rounded to the nearest, as the 8250 driver picks it.
    const std::uint64_t divisor =
        std::clamp<std::uint64_t>((std::uint64_t{base} + rate / 2) / rate, 1, kDivisorMax);
    const std::uint64_t made = divisor * rate; // the rate made, times the divisor
    const std::uint64_t miss = made > base ? made - base : base - made;
    return miss * 50 <= made;
}

std::uint32_t fastestDivisorRate(std::uint32_t base, std::uint32_t cap) {
    if (base <= cap || cap == 0) {
        return base;
    }
    return base / ((base + cap - 1) / cap);
}

} // namespace qpm::serial::tty
