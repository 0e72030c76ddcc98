// The rates a UART's 16-bit divisor makes of its clock, judged before the kernel is asked (it
// keeps any rate and runs the nearest the divisor gives).
#include "serial/tty/uart_divisor.h"

#include <gtest/gtest.h>

namespace {

using qpm::serial::tty::divisorMakesRate;
using qpm::serial::tty::fastestDivisorRate;

TEST(TtyUartDivisor, RatesWithin2PercentAreMadeOthersNot) {
    struct Case {
        std::uint32_t base, rate;
        bool made;
    };
    for (const Case c : {
             Case{115200, 9600, true},   // exact
             Case{115200, 110, true},    // divisor 1047: 0.03% fast
             Case{115200, 2000, true},   // divisor 58: 0.7% slow
             Case{115200, 2, true},      // divisor 57600, the slowest the packet asks for
             Case{115200, 1, false},     // would need divisor 115200
             Case{115200, 57600, true},  // divisor 2
             Case{115200, 56000, false}, // divisor 2 runs 57600: 2.9% off
             Case{115200, 50000, false}, // divisor 2 runs 57600: 15% off
             Case{115200, 65535, false}, // divisor 2 again
             Case{102, 100, true},       // 2% exactly
             Case{103, 100, false},      // 3%
             Case{3000000, 65535, true}, // a fast clock comes close to everything the packet holds
             Case{0, 9600, false},       // no clock known
         }) {
        EXPECT_EQ(divisorMakesRate(c.base, c.rate), c.made) << c.base << " " << c.rate;
    }
}

TEST(TtyUartDivisor, FastestRateUnderTheCapIsOneTheDivisorMakes) {
    EXPECT_EQ(fastestDivisorRate(115200, 65535), 57600u);
    EXPECT_EQ(fastestDivisorRate(921600, 65535), 61440u);
    EXPECT_EQ(fastestDivisorRate(3000000, 65535), 65217u);
    EXPECT_EQ(fastestDivisorRate(38400, 65535), 38400u); // under the cap: divisor 1
}

} // namespace
