// Which driver row a device gets, and which character frames each chip makes.
#include "serial/tty/chip_limits.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using qpm::serial::tty::ChipLimits;
using qpm::serial::tty::DeviceIdentity;
using qpm::serial::tty::limitsOf;
using qpm::serial::tty::makesFrame;
using qpm::serial::tty::RateMaker;

// A terminal with a device behind it, one with nothing but its tty driver, a serial core port.
DeviceIdentity device(std::string_view driver, std::string_view bus, std::uint16_t release = 0) {
    // The tty driver's name is filled in although a device is present: it decides nothing once a
    // driver and bus are known. Release 0 stands for an unknown chip release.
    return {driver, bus, release, "ttyUSB", false};
}
DeviceIdentity ttyOnly(std::string_view ttyDriver) {
    return {"", "", 0, ttyDriver, false};
}
DeviceIdentity serialCore(std::string_view driver, std::string_view bus) {
    return {driver, bus, 0, "ttyS", true};
}

TEST(TtyChipLimits, TheKernelDriverPicksTheRow) {
    struct Case {
        DeviceIdentity device;
        RateMaker rates;
        // True where the driver, or the serial core for it, holds output while the terminal is
        // stopped. The cases built by device() all expect false, the pseudo-terminal and the
        // virtual console true.
        bool stopsTransmitter;
        // With 5 data bits, CSTOPB gives 1.5 stop bits where this is true and 2 where it is false.
        // ftdi_sio is false yet makes neither, because it refuses 5 data bits altogether, as the
        // frame table below expects.
        bool oneAndHalfWithFive;
    };
    // A default string_view has a null data pointer, unlike the "" that ttyOnly passes for driver
    // and bus, so the lookup must go by length and not read through the pointer.
    const std::string_view none;
    // Within ftdi_sio the release alone changes the rate maker: 0x100 gives FtdiSio, 0x200 FtdiAm,
    // 0x400 and 0x600 FtdiBm, 0x900 FtdiH, and 0 falls back to FtdiBm. The last case checks
    // precedence: hvc on its own expects Fixed, so getting Any with option in front shows that the
    // tty name was not used.
    for (const Case& c : {
             Case{serialCore("serial8250", "platform"), RateMaker::Uart, true, true},
             Case{serialCore("serial", "pci"), RateMaker::Uart, true, true}, // 8250_pci
             Case{serialCore("serial", "pnp"), RateMaker::Uart, true, true},
             Case{device("ftdi_sio", "usb-serial", 0x400), RateMaker::FtdiBm, false,
                  false}, // FT232B
             Case{device("ftdi_sio", "usb-serial", 0x600), RateMaker::FtdiBm, false,
                  false}, // FT232R
             Case{device("ftdi_sio", "usb-serial", 0x200), RateMaker::FtdiAm, false, false},
             Case{device("ftdi_sio", "usb-serial", 0x900), RateMaker::FtdiH, false,
                  false}, // FT232H
             Case{device("ftdi_sio", "usb-serial", 0x100), RateMaker::FtdiSio, false, false},
             Case{device("ftdi_sio", "usb-serial", 0), RateMaker::FtdiBm, false, false}, // unknown
             Case{device("cp210x", "usb-serial", 0x100), RateMaker::Cp210x, false, false},
             Case{device("pl2303", "usb-serial", 0x300), RateMaker::Pl2303, false, true},
             // sysfs names ch341's driver by its usb_serial_driver's name, not the module's.
             Case{device("ch341-uart", "usb-serial", 0x254), RateMaker::Ch341, false, false},
             Case{device("ch341", "usb-serial", 0x254), RateMaker::Any, false,
                  true}, // no such driver
             Case{device("cdc_acm", "usb", 0x100), RateMaker::Any, false, false},
             Case{device("generic", "usb-serial", 0), RateMaker::Fixed, false, true},
             Case{device("option", "usb-serial", 0), RateMaker::Any, false, true}, // no row
             Case{serialCore("imx-uart", "platform"), RateMaker::Uart, true, true},
             Case{ttyOnly("ttyGS"), RateMaker::Fixed, false, true},
             Case{ttyOnly("hvc"), RateMaker::Fixed, false, true},
             Case{ttyOnly("ttyprintk"), RateMaker::Fixed, false, true},
             Case{ttyOnly("tty"), RateMaker::Fixed, true, true}, // the virtual console
             Case{ttyOnly("pts"), RateMaker::Any, true, true},   // a pseudo-terminal
             Case{ttyOnly(none), RateMaker::Any, false, true},   // nothing known at all
             // A tty driver's name speaks only where no device is behind the terminal.
             Case{{"option", "usb-serial", 0, "hvc", false}, RateMaker::Any, false, true},
         }) {
        // Identities from ttyOnly have an empty driver, so the trace needs ttyDriver to tell them
        // apart.
        SCOPED_TRACE(testing::Message() << c.device.driver << "/" << c.device.ttyDriver);
        const ChipLimits limits = limitsOf(c.device);
        EXPECT_EQ(limits.rates, c.rates);
        EXPECT_EQ(limits.stopsTransmitter, c.stopsTransmitter);
        EXPECT_EQ(limits.oneAndHalfWithFive, c.oneAndHalfWithFive);
    }
}

TEST(TtyChipLimits, FramesEachChipMakes) {
    const ChipLimits uart = limitsOf(serialCore("serial8250", "platform"));
    const ChipLimits ftdi = limitsOf(device("ftdi_sio", "usb-serial", 0x400));
    const ChipLimits cp210x = limitsOf(device("cp210x", "usb-serial", 0));
    const ChipLimits pl2303 = limitsOf(device("pl2303", "usb-serial", 0));
    const ChipLimits ch341 = limitsOf(device("ch341-uart", "usb-serial", 0));
    const ChipLimits acm = limitsOf(device("cdc_acm", "usb", 0));
    struct Case {
        const ChipLimits& chip;
        std::uint8_t data, parity, stop;
        bool made;
    };
    // Codes as makesFrame takes them, not counts: stop 1 means one and a half stop bits, and 0
    // means one.
    constexpr std::uint8_t kOne = 0, kOneAndHalf = 1, kTwo = 2;
    // Parity 5 and stop 3 in the last cases are one past the largest codes here, and 4 and 9 data
    // bits are one outside the range 5 to 8.
    constexpr std::uint8_t kNone = 0, kEven = 2, kMark = 3, kSpace = 4;
    // The cases with 5 data bits tell the chips apart: uart and pl2303 make 1.5 stop bits and not
    // 2, cp210x, ch341 and acm make 2 and not 1.5, and ftdi makes no such frame. One and a half
    // goes with 5 bits only, so uart refuses it with 6.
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
             Case{acm, 5, kNone, kOneAndHalf, false}, // bCharFormat 2 for CSTOPB
             Case{acm, 5, kNone, kTwo, true},
             Case{acm, 6, kMark, kTwo, true},
             Case{uart, 4, kNone, kOne, false}, // out of every range
             Case{uart, 9, kNone, kOne, false},
             Case{uart, 8, 5, kOne, false},
             Case{uart, 8, kNone, 3, false},
         }) {
        // int{} is needed because a std::uint8_t streams as a character, which would print a data
        // size of 8 as a backspace.
        SCOPED_TRACE(testing::Message() << c.chip.key << " " << int{c.data} << " " << int{c.parity}
                                        << " " << int{c.stop});
        EXPECT_EQ(makesFrame(c.chip, c.data, c.parity, c.stop), c.made);
    }
}

} // namespace
