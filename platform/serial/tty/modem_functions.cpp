/*
 * Translates between the packets' modem signal bits and the kernel's TIOCM_* bits, in both
 * directions. The set request passes its checks in order (the port has lines, the masks are valid,
 * RTS is free) before any line changes, so one refused by them leaves the lines as they were. The
 * two queries read the lines once and pick out their own bits.
 */
#include "serial/tty/handlers.h"

#include "serial/packets.h"
#include "serial/port.h"

#include <sys/ioctl.h>
#include <termios.h>

namespace qpm::serial::tty {

namespace {

int linesOf(std::uint8_t signals) {
    return ((signals & modem_out::kDtr) != 0 ? TIOCM_DTR : 0) |
           ((signals & modem_out::kRts) != 0 ? TIOCM_RTS : 0);
}

// RTS belongs to the kernel while it does hardware flow control or RS-485 direction control.
Result rtsIsDriven(const Session& session, bool& driven) {
    TermState state;
    if (const auto rc = loadTerm(session, state); rc != kOk) {
        return rc;
    }
    bool rtsOnSend = false;
    // With CRTSCTS set the RS-485 state is not asked for; a failed RS-485 read counts as not
    // driven, so it does not block the request.
    driven = (state.cflag & CRTSCTS) != 0 ||
             (session.hasRs485 && readRtsOnSend(session.fd.get(), rtsOnSend) == 0 && rtsOnSend);
    return kOk;
}

} // namespace

// Bits other than DTR and RTS are ignored, so a full line status can be passed: DTR with CTS gives
// just kDtr.
std::uint8_t modemOutputOf(int lines) {
    return static_cast<std::uint8_t>(((lines & TIOCM_DTR) != 0 ? modem_out::kDtr : 0) |
                                     ((lines & TIOCM_RTS) != 0 ? modem_out::kRts : 0));
}

Result TtyPort::handle(On<fn::kSetModemCtrl>, const ModemStatus& parm, ComError& out) {
    const ModemStatus& p = parm;
    if (!session_.lineHardware) {
        return {kBadCommand, "the port has no modem lines"};
    }
    const auto raise = static_cast<std::uint8_t>(p.fbModemOn & modem_out::kSignals);
    // The off mask works inverted: a 0 bit drops its signal, so 0xFF drops nothing, and the bits
    // outside DTR and RTS must all be 1. An off mask of 0 is therefore refused.
    const auto drop = static_cast<std::uint8_t>(~p.fbModemOff & modem_out::kSignals);
    // Only DTR and RTS have bits; one signal both raised and dropped is no request.
    if ((p.fbModemOn & ~modem_out::kSignals) != 0 || (p.fbModemOff | modem_out::kSignals) != 0xFF ||
        (raise & drop) != 0) {
        return kInvalidParameter;
    }
    // A request for DTR alone skips this check and goes through even while the kernel drives RTS.
    if (((raise | drop) & modem_out::kRts) != 0) {
        bool driven = false;
        if (const auto rc = rtsIsDriven(session_, driven); rc != kOk) {
            return rc;
        }
        if (driven) {
            return {kInvalidParameter, "RTS is the kernel's (hardware flow control or RS-485)"};
        }
    }
    if (const auto rc = changeModemLines(session_, linesOf(raise), linesOf(drop)); rc != kOk) {
        return rc;
    }
    // The data packet receives the COM error word, which stays pending for 6Dh.
    out = ComError{pendingErrorWord(session_)};
    return kOk;
}

Result TtyPort::handle(On<fn::kGetModemOutput>, ModemOutput& out) {
    int lines = 0;
    if (const auto rc = readModemLines(session_, lines); rc != kOk) {
        return rc;
    }
    out = ModemOutput{modemOutputOf(lines)};
    return kOk;
}

Result TtyPort::handle(On<fn::kGetModemInput>, ModemInput& out) {
    int lines = 0;
    if (const auto rc = readModemLines(session_, lines); rc != kOk) {
        return rc;
    }
    // Each input is tested by itself, so several may be reported together; none raised gives 0.
    const auto in = static_cast<std::uint8_t>(((lines & TIOCM_CTS) != 0 ? modem_in::kCts : 0) |
                                              ((lines & TIOCM_DSR) != 0 ? modem_in::kDsr : 0) |
                                              ((lines & TIOCM_RI) != 0 ? modem_in::kRi : 0) |
                                              ((lines & TIOCM_CD) != 0 ? modem_in::kDcd : 0));
    out = ModemInput{in};
    return kOk;
}

} // namespace qpm::serial::tty
