// The rates each device makes of a request, worked out as its kernel driver programs it: the
// figures in these tables come from the chips' divisor arithmetic, done by hand.
#include "serial/tty/device_rates.h"

#include <gtest/gtest.h>

namespace {

using qpm::serial::tty::madeBounds;
using qpm::serial::tty::madeRate;
using qpm::serial::tty::makesRate;
using qpm::serial::tty::RateMaker;
using qpm::serial::tty::RateModel;

struct Case {
    RateModel model;
    std::uint32_t rate;
    double made; // what the device runs; 0: nothing
    bool taken;  // within 2%
};

constexpr RateModel kUart115200{RateMaker::Uart, 115200};
constexpr RateModel kFtdiBm{RateMaker::FtdiBm};
constexpr RateModel kFtdiAm{RateMaker::FtdiAm};
constexpr RateModel kFtdiH{RateMaker::FtdiH};
constexpr RateModel kFtdiSio{RateMaker::FtdiSio};
constexpr RateModel kCp210x{RateMaker::Cp210x};
constexpr RateModel kPl2303{RateMaker::Pl2303};
constexpr RateModel kCh341{RateMaker::Ch341};

TEST(TtyDeviceRates, EachChipRunsWhatItsDivisorGives) {
    for (const Case& c : {
             // A 16550 with a 1.8432 MHz crystal: 16-bit divisor, rounded to the nearest.
             Case{kUart115200, 9600, 9600, true},
             Case{kUart115200, 2, 2, true},                           // divisor 57600
             Case{kUart115200, 1, 115200.0 / 65535, false},           // would need divisor 115200
             Case{kUart115200, 50000, 57600, false},                  // divisor 2: 15% off
             Case{kUart115200, 58752, 57600, true},                   // divisor 2: 2% exactly
             Case{RateModel{RateMaker::Uart, 0}, 12345, 12345, true}, // no clock known
             // FT232B: 3 MHz over a 14-bit divisor in eighths.
             Case{kFtdiBm, 300, 300, true},
             Case{kFtdiBm, 200, 200, true},
             Case{kFtdiBm, 184, 24e6 / 130435, true}, // 16304.375
             Case{kFtdiBm, 183, 0, false},            // 16393.5: overflows 14 bits
             Case{kFtdiBm, 57600, 24e6 / 417, true},  // 52.125: 0.08% slow
             Case{kFtdiBm, 65535, 24e6 / 366, true},  // 45.75: just above the packet's top
             Case{kFtdiBm, 2000000, 2000000, true},   // 1.5, one of the two below 2
             Case{kFtdiBm, 2500000, 0, false},        // 1.25: no such divisor
             Case{kFtdiBm, 3000000, 3000000, true},
             Case{kFtdiBm, 3000001, 0, false},        // ftdi_sio runs 9600 instead
             Case{kFtdiBm, 1263158, 24e6 / 19, true}, // 2.375
             // FT8U232AM: the same with eighths 0, 1, 2 and 4 only.
             Case{kFtdiAm, 1263158, 24e6 / 18, false}, // 2.375 becomes 2.25
             Case{kFtdiAm, 184, 24e6 / 130434, true},  // 16304.25
             Case{kFtdiAm, 9600, 9600, true},
             // FT2232H and kin: 12 MHz from 1200 up, below as the FT232B.
             Case{kFtdiH, 1200, 1200, true},
             Case{kFtdiH, 1000, 1000, true},
             Case{kFtdiH, 3500000, 96e6 / 27, true}, // 3.375: 1.6% fast
             Case{kFtdiH, 12000000, 12000000, true},
             // The original SIO: ten rates.
             Case{kFtdiSio, 115200, 115200, true},
             Case{kFtdiSio, 14400, 0, false},
             // CP210x: Silicon Labs' table, 300 up.
             Case{kCp210x, 9612, 9600, true},
             Case{kCp210x, 9613, 14400, false},
             Case{kCp210x, 294, 300, true},
             Case{kCp210x, 200, 300, false},
             Case{kCp210x, 65535, 76800, false},
             Case{kCp210x, 64000, 64000, true},
             // PL2303: its own rates directly, others by mantissa and a power of 4.
             Case{kPl2303, 75, 75, true},
             Case{kPl2303, 50, 50, true},       // mantissa 468, exponent 7
             Case{kPl2303, 65535, 65573, true}, // mantissa 366, exponent 2
             Case{kPl2303, 45, 45, true},       // mantissa trimmed to 511
             Case{kPl2303, 44, 45, false},
             // CH341: prescaler and an 8-bit divisor of 48 MHz.
             Case{kCh341, 9600, 48e6 / (32 * 156), true},
             Case{kCh341, 46, 48e6 / (4096 * 255), true},
             Case{kCh341, 45, 48e6 / (4096 * 255), false}, // asks for 46 at least
             Case{kCh341, 65535, 48e6 / (4 * 183), true},
             // A terminal that takes what it is told.
             Case{RateModel{}, 1, 1, true},
             Case{RateModel{}, 0, 0, false},
         }) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.model.maker) << " at " << c.rate);
        EXPECT_NEAR(madeRate(c.model, c.rate), c.made, 1e-6);
        EXPECT_EQ(makesRate(c.model, c.rate), c.taken);
    }
}

// A 16550's divisor: what is within 2% of the rate asked for is taken, anything else not.
TEST(TtyDeviceRates, UartDivisorTakesWhatComesWithin2Percent) {
    struct UartCase {
        std::uint32_t base, rate;
        bool taken;
    };
    for (const UartCase c : {
             UartCase{115200, 9600, true},   // exact
             UartCase{115200, 110, true},    // divisor 1047: 0.03% fast
             UartCase{115200, 2000, true},   // divisor 58: 0.7% slow
             UartCase{115200, 2, true},      // divisor 57600, the slowest the packet asks for
             UartCase{115200, 1, false},     // would need divisor 115200
             UartCase{115200, 57600, true},  // divisor 2
             UartCase{115200, 56000, false}, // divisor 2 runs 57600: 2.9% off
             UartCase{115200, 50000, false}, // divisor 2 runs 57600: 15% off
             UartCase{115200, 65535, false}, // divisor 2 again
             UartCase{102, 100, true},       // 2% exactly
             UartCase{103, 100, false},      // 3%
             UartCase{3000000, 65535, true}, // a fast clock comes close to everything
         }) {
        EXPECT_EQ(makesRate(RateModel{RateMaker::Uart, c.base}, c.rate), c.taken)
            << c.base << " " << c.rate;
    }
}

TEST(TtyDeviceRates, BoundsAreRatesTheDeviceMakes) {
    struct Bounds {
        RateModel model;
        std::uint32_t lowest, highest;
    };
    for (const Bounds& b : {
             Bounds{kUart115200, 2, 57600},
             Bounds{RateModel{RateMaker::Uart, 921600}, 14, 65535},  // 14.06 and 65828
             Bounds{RateModel{RateMaker::Uart, 3000000}, 46, 65217}, // 65535 runs at 65217
             Bounds{RateModel{RateMaker::Uart, 38400}, 1, 38400},    // divisor 1 under the top
             Bounds{kFtdiBm, 184, 65535},
             Bounds{kFtdiAm, 184, 65535},
             Bounds{kFtdiSio, 300, 57600},
             Bounds{kCp210x, 300, 64000},
             Bounds{kPl2303, 45, 65535},
             Bounds{kCh341, 46, 65535},
             Bounds{RateModel{}, 1, 65535},
             // A terminal with no rate of its own makes the one it has, and nothing else.
             Bounds{RateModel{RateMaker::Fixed, 0, 9600}, 9600, 9600},
             Bounds{RateModel{RateMaker::Fixed, 0, 38400}, 38400, 38400},
         }) {
        SCOPED_TRACE(static_cast<int>(b.model.maker));
        const auto bounds = madeBounds(b.model, 1, 65535);
        EXPECT_EQ(bounds.lowest, b.lowest);
        EXPECT_EQ(bounds.highest, b.highest);
        EXPECT_TRUE(makesRate(b.model, bounds.lowest));
        EXPECT_TRUE(makesRate(b.model, bounds.highest));
    }
}

TEST(TtyDeviceRates, NoRateInTheRangeGivesNoBounds) {
    for (const RateModel& model : {kFtdiSio, RateModel{RateMaker::Fixed, 0, 115200}}) {
        const auto bounds = madeBounds(model, 301, 599);
        EXPECT_EQ(bounds.lowest, 0u);
        EXPECT_EQ(bounds.highest, 0u);
    }
    EXPECT_EQ(madeBounds(RateModel{RateMaker::Fixed, 0, 115200}, 1, 65535).highest, 0u);
}

TEST(TtyDeviceRates, ATerminalWithNoRateOfItsOwnMakesOnlyTheOneItHas) {
    const RateModel fixed{RateMaker::Fixed, 0, 9600};
    EXPECT_TRUE(makesRate(fixed, 9600));
    for (const std::uint32_t other : {9599u, 9601u, 19200u, 1u}) {
        EXPECT_FALSE(makesRate(fixed, other)) << other;
    }
}

} // namespace
