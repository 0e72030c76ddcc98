#include "serial/tty/chip_limits.h"

namespace qpm::serial::tty {

namespace {

constexpr std::uint8_t kFiveToEight = 0xF;
constexpr std::uint8_t kSevenAndEight = 0xC;

// From the drivers' own source (drivers/usb/serial and drivers/tty/serial):
// - serial8250 (and serial, its PNP and PCI face): 5 to 8 data bits, CSTOPB is 1.5 stop bits with
// 5, mark and space, stop/start.
// - ftdi_sio: the chips have 7 and 8 data bits only (6 is reverted in termios, 5 is sent as a
//   smart-card reader quirk and the chip runs 8); CSTOPB is always 2 stop bits.
// - cp210x: CSTOPB is always 2 stop bits (the driver never asks for the chip's 1.5).
// - pl2303: CSTOPB is 1.5 stop bits with 5 data bits, 2 otherwise.
// - ch341: CSTOPB sets the chip's 2-stop-bit switch whatever the size.
// None of the USB serial drivers has a stop or start of its transmitter.
constexpr ChipLimits kRows[] = {
    {"serial8250", RateMaker::Uart, kFiveToEight, true, true, true},
    {"serial", RateMaker::Uart, kFiveToEight, true, true, true}, // 8250 on PNP and PCI
    {"ftdi_sio", RateMaker::FtdiBm, kSevenAndEight, false, true, false},
    {"cp210x", RateMaker::Cp210x, kFiveToEight, false, true, false},
    {"pl2303", RateMaker::Pl2303, kFiveToEight, true, true, false},
    {"ch341", RateMaker::Ch341, kFiveToEight, false, true, false},
};

// ftdi_sio tells the generations apart by the chip's release number.
RateMaker ftdiGeneration(std::uint16_t release) {
    switch (release) {
    case 0:      // not known: the most common generation (FT232R and its kin)
    case 0x400:  // FT232B
    case 0x500:  // FT2232C
    case 0x600:  // FT232R
    case 0x1000: // FT-X
        return RateMaker::FtdiBm;
    case 0x200:
        return RateMaker::FtdiAm;
    default:
        return release < 0x200 ? RateMaker::FtdiSio : RateMaker::FtdiH;
    }
}

} // namespace

ChipLimits limitsOf(const DeviceIdentity& device) {
    for (const ChipLimits& row : kRows) {
        if (row.driver == device.driver) {
            ChipLimits limits = row;
            if (row.rates == RateMaker::FtdiBm) {
                limits.rates = ftdiGeneration(device.release);
            }
            return limits;
        }
    }
    // Any other UART divides a baud base it reports as a 16550 does (the rate model falls back
    // to what the build encodes where it reports none); a USB chip without a row is taken at
    // its word.
    const bool usb = device.bus == "usb-serial";
    ChipLimits limits;
    limits.rates = usb ? RateMaker::Any : RateMaker::Uart;
    limits.stopsTransmitter = !usb;
    return limits;
}

bool makesFrame(const ChipLimits& limits, std::uint8_t dataBits, std::uint8_t parity,
                std::uint8_t stopBits) {
    if (dataBits < 5 || dataBits > 8 || parity > 4 || stopBits > 2) {
        return false;
    }
    if ((limits.dataBits & (1u << (dataBits - 5))) == 0) {
        return false;
    }
    if (parity >= 3 && !limits.markSpace) {
        return false;
    }
    // One stop-bit switch: 1.5 exists only where it is what CSTOPB gives with 5 data bits, and
    // 2 with 5 data bits only where CSTOPB gives 2 there.
    const bool five = dataBits == 5;
    switch (stopBits) {
    case 1:
        return five && limits.oneAndHalfWithFive;
    case 2:
        return !five || !limits.oneAndHalfWithFive;
    default:
        return true;
    }
}

} // namespace qpm::serial::tty
