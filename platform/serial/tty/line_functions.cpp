#include "serial/tty/handlers.h"

#include "serial/line_rules.h"
#include "serial/packets.h"
#include "serial/port.h"

#include <termios.h>

#include <string>

namespace qpm::serial::tty {

namespace {

constexpr std::uint32_t kSizes[] = {CS5, CS6, CS7, CS8}; // 5..8 data bits

// Parity in cflag, by the packet's parity value.
constexpr std::uint32_t kParity[] = {
    0,                        // none
    PARENB | PARODD,          // odd
    PARENB,                   // even
    PARENB | CMSPAR | PARODD, // mark
    PARENB | CMSPAR,          // space
};
constexpr std::uint32_t kParityBits = PARENB | PARODD | CMSPAR;

} // namespace

Result TtyPort::handle(On<fn::kSetLineCtrl>, const LineSettings& parm) {
    // What the chip behind the terminal cannot frame is refused before anything is written:
    // the kernel would keep it, and a USB serial driver send part of it (ftdi_sio programs the
    // new parity and stop bits with the old size for 6 data bits, 8 for 5).
    if (!lineAcceptable(parm)) {
        return kInvalidParameter;
    }
    if (!makesFrame(session_.limits, parm.bDataBits, parm.bParity, parm.bStopBits)) {
        const std::string driver = session_.limits.key.empty() ? std::string("the device")
                                                               : std::string(session_.limits.key);
        return {kInvalidParameter, driver + " does not make this frame"};
    }
    TermState before;
    if (const auto rc = loadTerm(session_, before); rc != kOk) {
        return rc;
    }
    TermState want = before;
    want.cflag &= ~(CSIZE | kParityBits | CSTOPB);
    want.cflag |= kSizes[parm.bDataBits - 5] | kParity[parm.bParity];
    if (parm.bStopBits != stop_bits::kOne) {
        want.cflag |= CSTOPB;
    }
    // A terminal with no frame of its own takes only the one it has: the kernel would put back
    // any other (after the driver had been told it).
    if (settingsFixed(session_.limits) && want != before) {
        return {kInvalidParameter, "the terminal has no framing of its own"};
    }
    // A pseudo-terminal keeps 8 data bits and no parity whatever it is told: the read-back
    // check refuses that.
    return applyTerm(session_, before, want);
}

Result TtyPort::handle(On<fn::kGetLineCtrl>, LineControl& out) {
    TermState state;
    if (const auto rc = loadTerm(session_, state); rc != kOk) {
        return rc;
    }
    LineControl& p = out;
    p.bDataBits = 8;
    for (std::uint8_t bits = 5; bits <= 8; ++bits) {
        if ((state.cflag & CSIZE) == kSizes[bits - 5]) {
            p.bDataBits = bits;
        }
    }
    p.bParity = parity::kNone;
    if ((state.cflag & PARENB) != 0) {
        for (std::uint8_t value = parity::kOdd; value <= parity::kSpace; ++value) {
            if ((state.cflag & kParityBits) == kParity[value]) {
                p.bParity = value;
            }
        }
    }
    if ((state.cflag & CSTOPB) != 0) {
        const bool oneAndHalf = p.bDataBits == 5 && session_.limits.oneAndHalfWithFive;
        p.bStopBits = oneAndHalf ? stop_bits::kOneAndHalf : stop_bits::kTwo;
    }
    p.fTransBreak = session_.breakOn ? 1 : 0;
    return kOk;
}

} // namespace qpm::serial::tty
