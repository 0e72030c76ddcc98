#include "serial/tty/chip_limits.h"

namespace qpm::serial::tty {

namespace {

constexpr std::uint8_t kFiveToEight = 0xF;
constexpr std::uint8_t kSevenAndEight = 0xC;
constexpr auto kDevice = KeyKind::DeviceDriver;
constexpr auto kTty = KeyKind::TtyDriver;

// Each row from its driver's own source in Debian's linux-source (6.1):
// - serial8250 (the 8250 platform driver) and serial (its PCI face, 8250_pci, and its PNP face,
//   8250_pnp): the 16550 makes CSTOPB 1.5 stop bits with 5 data bits; the serial core holds
//   the transmitter while the terminal is stopped (uart_start checks uart_tx_stopped).
// - ftdi_sio: 7 and 8 data bits only (6 is reverted in termios, 5 is sent as a smart-card
//   reader quirk and the chip runs 8); CSTOPB is always 2 stop bits.
// - cp210x: CSTOPB is always BITS_STOP_2 (the driver never asks for the chip's 1.5).
// - pl2303: CSTOPB is 1.5 stop bits with CS5, 2 otherwise.
// - ch341-uart: CSTOPB sets CH341_LCR_STOP_BITS_2 whatever the size. Chips older than version
//   30h get no line-settings write at all (ch341_set_baudrate_lcr returns before it): they keep
//   the frame they had, whatever termios says. The version is read by the kernel driver only and
//   cannot be seen from user space.
// - cdc_acm: SET_LINE_CODING carries bCharFormat 2 for CSTOPB whatever the size, any rate,
//   5 to 8 data bits, mark and space.
// - generic (usbserial's own driver), ttyGS (u_serial, the USB gadget's tty), hvc (the
//   hypervisor and virtio consoles), ttyprintk and tty (the virtual console): no set_termios,
//   so the kernel puts the hardware settings back (tty_termios_copy_hw): no rate or frame of
//   their own.
// - pts (the pseudo-terminal slave): pty_write sends nothing while stopped; it keeps CS8 without
//   parity whatever it is told, which the read-back refuses.
// - tty, the virtual console: do_con_write writes nothing while stopped.
// The USB drivers, u_serial, hvc and ttyprintk send at once while the terminal is stopped.
constexpr ChipLimits kRows[] = {
    {kDevice, "serial8250", "drivers/tty/serial/8250/8250_core.c", RateMaker::Uart, kFiveToEight,
     true, true, true},
    {kDevice, "serial", "drivers/tty/serial/8250/8250_pci.c", RateMaker::Uart, kFiveToEight, true,
     true, true},
    {kDevice, "ftdi_sio", "drivers/usb/serial/ftdi_sio.c", RateMaker::FtdiBm, kSevenAndEight, false,
     true, false},
    {kDevice, "cp210x", "drivers/usb/serial/cp210x.c", RateMaker::Cp210x, kFiveToEight, false, true,
     false},
    {kDevice, "pl2303", "drivers/usb/serial/pl2303.c", RateMaker::Pl2303, kFiveToEight, true, true,
     false},
    {kDevice, "ch341-uart", "drivers/usb/serial/ch341.c", RateMaker::Ch341, kFiveToEight, false,
     true, false},
    {kDevice, "cdc_acm", "drivers/usb/class/cdc-acm.c", RateMaker::Any, kFiveToEight, false, true,
     false},
    {kDevice, "generic", "drivers/usb/serial/generic.c", RateMaker::Fixed, kFiveToEight, true, true,
     false},
    {kTty, "ttyGS", "drivers/usb/gadget/function/u_serial.c", RateMaker::Fixed, kFiveToEight, true,
     true, false},
    {kTty, "hvc", "drivers/tty/hvc/hvc_console.c", RateMaker::Fixed, kFiveToEight, true, true,
     false},
    {kTty, "ttyprintk", "drivers/char/ttyprintk.c", RateMaker::Fixed, kFiveToEight, true, true,
     false},
    {kTty, "tty", "drivers/tty/vt/vt.c", RateMaker::Fixed, kFiveToEight, true, true, true},
    {kTty, "pts", "drivers/tty/pty.c", RateMaker::Any, kFiveToEight, true, true, true},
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

const ChipLimits* rowOf(KeyKind kind, std::string_view key) {
    if (key.empty()) {
        return nullptr;
    }
    for (const ChipLimits& row : kRows) {
        if (row.kind == kind && row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

std::span<const ChipLimits> driverRows() {
    return kRows;
}

ChipLimits limitsOf(const DeviceIdentity& device) {
    // A terminal with a device behind it is known by that device's driver; the tty driver's
    // name speaks only for terminals that have none (ttyUSB is every USB serial chip).
    const ChipLimits* row = device.driver.empty() ? rowOf(KeyKind::TtyDriver, device.ttyDriver)
                                                  : rowOf(KeyKind::DeviceDriver, device.driver);
    if (row != nullptr) {
        ChipLimits limits = *row;
        if (row->rates == RateMaker::FtdiBm) {
            limits.rates = ftdiGeneration(device.release);
        }
        return limits;
    }
    // Any other port of the serial core divides a baud base it reports as a 16550 does (the rate
    // model falls back to what the build encodes where it reports none); any other driver is
    // taken at its word, and holds nothing while stopped.
    ChipLimits limits;
    limits.rates = device.serialCore ? RateMaker::Uart : RateMaker::Any;
    limits.stopsTransmitter = device.serialCore;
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
