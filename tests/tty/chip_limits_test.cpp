// Which driver row a device gets, and which character frames each chip makes.
#include "serial/tty/chip_limits.h"

#include <gtest/gtest.h>

namespace {

using qpm::serial::tty::ChipLimits;
using qpm::serial::tty::DeviceIdentity;
using qpm::serial::tty::limitsOf;
using qpm::serial::tty::makesFrame;
using qpm::serial::tty::RateMaker;

// The driver name picks the maker, and for ftdi_sio the release then tells the chips apart: 0x200
// gives FtdiAm, 0x900 gives FtdiH, and 0 falls back to FtdiBm. The last rows pin the other
// fallbacks: option on usb-serial gets Any, while imx-uart on platform and an empty identity both
// get Uart.
TEST(TtyChipLimits, TheKernelDriverPicksTheRow) {
    struct Case {
        DeviceIdentity device;
        RateMaker rates;
        // Expected true in exactly the rows whose maker is Uart; the usb-serial rows all expect
        // false.
        bool stopsTransmitter;
    };
    for (const Case& c : {
             Case{{"serial8250", "platform", 0}, RateMaker::Uart, true},
             Case{{"serial", "pnp", 0}, RateMaker::Uart, true},
             Case{{"ftdi_sio", "usb-serial", 0x400}, RateMaker::FtdiBm, false}, // FT232B
             Case{{"ftdi_sio", "usb-serial", 0x600}, RateMaker::FtdiBm, false}, // FT232R
             Case{{"ftdi_sio", "usb-serial", 0x200}, RateMaker::FtdiAm, false},
             Case{{"ftdi_sio", "usb-serial", 0x900}, RateMaker::FtdiH, false}, // FT232H
             Case{{"ftdi_sio", "usb-serial", 0x100}, RateMaker::FtdiSio, false},
             Case{{"ftdi_sio", "usb-serial", 0}, RateMaker::FtdiBm, false}, // release unknown
             Case{{"cp210x", "usb-serial", 0x100}, RateMaker::Cp210x, false},
             Case{{"pl2303", "usb-serial", 0x300}, RateMaker::Pl2303, false},
             Case{{"ch341", "usb-serial", 0x254}, RateMaker::Ch341, false},
             Case{{"option", "usb-serial", 0}, RateMaker::Any, false}, // no row: no stop of its own
             Case{{"imx-uart", "platform", 0}, RateMaker::Uart, true},
             Case{{"", "", 0}, RateMaker::Uart, true}, // a pseudo-terminal: no device at all
         }) {
        // The expectations below print only the maker and the flag, so the trace adds the driver
        // name that leads back to the row.
        SCOPED_TRACE(c.device.driver);
        const ChipLimits limits = limitsOf(c.device);
        EXPECT_EQ(limits.rates, c.rates);
        EXPECT_EQ(limits.stopsTransmitter, c.stopsTransmitter);
    }
}

TEST(TtyChipLimits, FramesEachChipMakes) {
    const ChipLimits uart = limitsOf({"serial8250", "platform", 0});
    // Release 0x400 selects the FtdiBm row; the frame cases for ftdi hold for that row and say
    // nothing about the other FTDI makers.
    const ChipLimits ftdi = limitsOf({"ftdi_sio", "usb-serial", 0x400});
    const ChipLimits cp210x = limitsOf({"cp210x", "usb-serial", 0});
    const ChipLimits pl2303 = limitsOf({"pl2303", "usb-serial", 0});
    const ChipLimits ch341 = limitsOf({"ch341", "usb-serial", 0});
    struct Case {
        // A reference, not a copy: the five ChipLimits above must stay named locals that outlive
        // the loop.
        const ChipLimits& chip;
        std::uint8_t data, parity, stop;
        bool made;
    };
    // Stop codes count up in halves from one stop bit, so 3 is the first value past the end, just
    // as 5 is for parity. The last rows use both to check that unknown codes are refused.
    constexpr std::uint8_t kOne = 0, kOneAndHalf = 1, kTwo = 2;
    constexpr std::uint8_t kNone = 0, kEven = 2, kMark = 3, kSpace = 4;
    // Five data bits separate the chips: uart and pl2303 make 1.5 stop bits but not 2, cp210x and
    // ch341 make 2 but not 1.5, and ftdi makes no frame below 7 bits.
    for (const Case& c : {
             Case{uart, 8, kNone, kOne, true},
             Case{uart, 5, kNone, kOneAndHalf, true},
             Case{uart, 5, kNone, kTwo, false}, // CSTOPB with 5 data bits is 1.5 on a 16550
             Case{uart, 6, kEven, kOneAndHalf, false},
             Case{uart, 7, kMark, kTwo, true},
             Case{ftdi, 8, kSpace, kTwo, true},
             Case{ftdi, 7, kEven, kOne, true},
             Case{ftdi, 6, kNone, kOne, false},
             Case{ftdi, 5, kNone, kOneAndHalf, false},
             Case{ftdi, 5, kNone, kOne, false},
             Case{cp210x, 5, kNone, kTwo, true}, // CSTOPB is 2 stop bits with any size
             Case{cp210x, 5, kNone, kOneAndHalf, false},
             Case{cp210x, 6, kMark, kOne, true},
             Case{pl2303, 5, kNone, kOneAndHalf, true},
             Case{pl2303, 5, kNone, kTwo, false},
             Case{ch341, 5, kNone, kTwo, true},
             Case{ch341, 5, kNone, kOneAndHalf, false},
             Case{ch341, 8, kSpace, kOne, true},
             Case{uart, 4, kNone, kOne, false}, // out of every range
             Case{uart, 9, kNone, kOne, false},
             Case{uart, 8, 5, kOne, false},
             Case{uart, 8, kNone, 3, false},
         }) {
        // The int casts matter: a std::uint8_t streams as a character, so 8 data bits would print
        // as a backspace.
        SCOPED_TRACE(testing::Message() << c.chip.driver << " " << int{c.data} << " "
                                        << int{c.parity} << " " << int{c.stop});
        EXPECT_EQ(makesFrame(c.chip, c.data, c.parity, c.stop), c.made);
    }
}

} // namespace
