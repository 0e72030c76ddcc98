#include "serial/tty/handlers.h"

#include "serial/packets.h"
#include "serial/port.h"

#include <sys/ioctl.h>
#include <termios.h>

namespace qpm::serial::tty {

namespace {

// N_TTY puts a NUL in place of a character received with a parity or framing error when it
// checks parity, neither drops nor marks; and in place of a break when it neither ignores,
// signals nor marks it. NUL is the only replacement Linux knows.
bool errorReplacementOn(const TermState& s) {
    return (s.iflag & INPCK) != 0 && (s.iflag & (IGNPAR | PARMRK)) == 0;
}
bool breakReplacementOn(const TermState& s) {
    return (s.iflag & (IGNBRK | BRKINT | PARMRK)) == 0;
}

struct Observed {
    TermState term;
    int lines = 0; // TIOCM_* bits; 0 on a port without modem lines
    bool rtsOnSend = false;
};

Result observe(const Session& session, Observed& seen) {
    if (const auto rc = loadTerm(session, seen.term); rc != kOk) {
        return rc;
    }
    if (session.lineHardware) {
        if (const auto rc = readModemLines(session, seen.lines); rc != kOk) {
            return rc;
        }
    }
    bool on = false;
    seen.rtsOnSend = session.hasRs485 && readRtsOnSend(session.fd.get(), on) == 0 && on;
    return kOk;
}

DcbInfo describe(const Session& session, const Observed& seen) {
    const TermState& t = seen.term;
    const bool hardwareFlow = (t.cflag & CRTSCTS) != 0;
    DcbInfo d;
    d.usWriteTimeout = session.kept->writeTimeout;
    d.usReadTimeout = session.kept->readTimeout;

    d.fbCtlHndShake = (seen.lines & TIOCM_DTR) != 0 ? hndshake::kDtrOn : hndshake::kDtrOff;
    if (hardwareFlow) {
        d.fbCtlHndShake |= hndshake::kCtsOutput;
    }

    // Linux keeps sending after it has sent XOFF: receive flow control is always full duplex.
    d.fbFlowReplace = flow::kFullDuplex;
    if ((t.iflag & IXON) != 0) {
        d.fbFlowReplace |= flow::kAutoTransmit;
    }
    if ((t.iflag & IXOFF) != 0) {
        d.fbFlowReplace |= flow::kAutoReceive;
    }
    if (errorReplacementOn(t)) {
        d.fbFlowReplace |= flow::kErrorReplacement;
    }
    if (breakReplacementOn(t)) {
        d.fbFlowReplace |= flow::kBreakReplacement;
    }
    if (hardwareFlow) {
        d.fbFlowReplace |= flow::kRtsInputHandshake;
    } else if (seen.rtsOnSend) {
        d.fbFlowReplace |= flow::kRtsToggle;
    } else if ((seen.lines & TIOCM_RTS) != 0) {
        d.fbFlowReplace |= flow::kRtsOn;
    }

    // The kernel runs the UART's FIFO itself: no buffering control, trigger or load to report.
    d.fbTimeout = readModeOf(t);
    if (session.kept->writeInfinite) {
        d.fbTimeout |= timeout::kWriteInfinite;
    }
    d.bErrorReplacementChar = 0;
    d.bBreakReplacementChar = 0;
    d.bXONChar = t.cc[VSTART];
    d.bXOFFChar = t.cc[VSTOP];
    return d;
}

void setBits(std::uint32_t& flags, std::uint32_t bits, bool on) {
    flags = on ? (flags | bits) : (flags & ~bits);
}

// Linux has one switch, CRTSCTS, for the CTS output handshake and the RTS input handshake,
// and the program's two dialogs each send only their own half. So a request that changes either
// half switches both: on from off, off from on; switched off, RTS is no longer the kernel's and
// stays raised (RTS control mode 1) unless the request says otherwise.
//
// "Changes" is judged against the block this session last reported (73h), which is what the
// program's dialogs read and edit: the program issues every request twice, and against the
// port's state the second of the pair would read as switching the first one back. Without a
// report to go by, the port's state is the reference.
struct FlowMeant {
    bool hardware = false;
    std::uint8_t rtsMode = flow::kRtsOff; // the RTS control mode it comes to; 2 is CRTSCTS
};

FlowMeant flowMeant(const Session& session, const DcbInfo& d, const DcbInfo& now) {
    const DcbInfo& base = session.lastDcbReported.value_or(now);
    const auto ctsOf = [](const DcbInfo& b) {
        return (b.fbCtlHndShake & hndshake::kCtsOutput) != 0;
    };
    const auto rtsOf = [](const DcbInfo& b) {
        return (b.fbFlowReplace & flow::kRtsModeMask) == flow::kRtsInputHandshake;
    };
    const bool baseOn = ctsOf(base) && rtsOf(base);
    const bool changed = ctsOf(d) != ctsOf(base) || rtsOf(d) != rtsOf(base);
    FlowMeant meant;
    meant.hardware = changed ? !baseOn : ctsOf(now);
    const std::uint8_t asked = d.fbFlowReplace & flow::kRtsModeMask;
    if (meant.hardware) {
        meant.rtsMode = flow::kRtsInputHandshake;
    } else if (asked == flow::kRtsInputHandshake) {
        meant.rtsMode = session.lineHardware ? flow::kRtsOn : flow::kRtsOff;
    } else {
        meant.rtsMode = asked;
    }
    return meant;
}

// Everything Linux cannot do is refused before anything changes.
bool acceptable(const Session& session, const DcbInfo& d, const Observed& seen,
                const FlowMeant& meant) {
    const std::uint8_t dtrMode = d.fbCtlHndShake & hndshake::kDtrModeMask;
    const std::uint8_t rtsMode = meant.rtsMode;
    const bool refused =
        dtrMode > hndshake::kDtrOn || // DTR handshake
        (d.fbCtlHndShake & ~(hndshake::kDtrModeMask | hndshake::kCtsOutput)) != 0 || // DSR, DCD
        // The kernel drives RTS for hardware flow control or for RS-485, not for both.
        (meant.hardware && (d.fbFlowReplace & flow::kRtsModeMask) == flow::kRtsToggle) ||
        (d.fbFlowReplace & flow::kNullStripping) != 0 ||
        (d.fbFlowReplace & flow::kFullDuplex) == 0 ||
        (d.fbTimeout & (timeout::kBufferingMask | timeout::kTriggerMask | timeout::kTxLoad16)) !=
            0 ||
        d.bErrorReplacementChar != 0 || d.bBreakReplacementChar != 0 ||
        (!session.lineHardware && (dtrMode == hndshake::kDtrOn || rtsMode == flow::kRtsOn)) ||
        // NUL switches a control character off: it can stay off, not become XON or XOFF.
        (d.bXONChar == 0 && seen.term.cc[VSTART] != 0) ||
        (d.bXOFFChar == 0 && seen.term.cc[VSTOP] != 0);
    return !refused;
}

} // namespace

Result TtyPort::handle(On<fn::kGetDcbInfo>, DcbPacket& out) {
    Observed seen;
    if (const auto rc = observe(session_, seen); rc != kOk) {
        return rc;
    }
    out = DcbPacket{describe(session_, seen), session_.kept->dcbFiller};
    session_.lastDcbReported = out.dcb;
    return kOk;
}

Result TtyPort::handle(On<fn::kSetDcbInfo>, const DcbPacket& parm) {
    const DcbInfo& d = parm.dcb;
    Observed seen;
    if (const auto rc = observe(session_, seen); rc != kOk) {
        return rc;
    }
    const DcbInfo now = describe(session_, seen);
    const FlowMeant meant = flowMeant(session_, d, now);
    if (!acceptable(session_, d, seen, meant)) {
        return kInvalidParameter;
    }
    const std::uint8_t rtsMode = meant.rtsMode;

    TermState want = seen.term;
    setBits(want.cflag, CRTSCTS, rtsMode == flow::kRtsInputHandshake);
    setBits(want.iflag, IXON, (d.fbFlowReplace & flow::kAutoTransmit) != 0);
    setBits(want.iflag, IXOFF, (d.fbFlowReplace & flow::kAutoReceive) != 0);
    // The replacements touch termios only when asked to change, so that a block sent back as
    // it was queried leaves the input flags exactly as they are.
    const bool errorRepl = (d.fbFlowReplace & flow::kErrorReplacement) != 0;
    if (errorRepl != ((now.fbFlowReplace & flow::kErrorReplacement) != 0)) {
        setBits(want.iflag, INPCK, errorRepl);
        if (errorRepl) {
            want.iflag &= ~(IGNPAR | PARMRK);
        }
    }
    const bool breakRepl = (d.fbFlowReplace & flow::kBreakReplacement) != 0;
    if (breakRepl != ((now.fbFlowReplace & flow::kBreakReplacement) != 0)) {
        want.iflag &= ~(IGNBRK | BRKINT);
        if (breakRepl) {
            want.iflag &= ~PARMRK;
        } else {
            want.iflag |= IGNBRK;
        }
    }
    want.cc[VSTART] = d.bXONChar;
    want.cc[VSTOP] = d.bXOFFChar;
    if (!encodeReadMode(want, d.fbTimeout & timeout::kReadModeMask, d.usReadTimeout)) {
        return kInvalidParameter;
    }
    if (const auto rc = applyTerm(session_, seen.term, want); rc != kOk) {
        return rc;
    }

    const bool toggle = rtsMode == flow::kRtsToggle;
    if (toggle != seen.rtsOnSend) {
        if (writeRtsOnSend(session_.fd.get(), toggle) != 0) {
            (void)writeTermState(session_.fd.get(), seen.term);
            return kInvalidParameter;
        }
    }
    if (session_.lineHardware) {
        int raise = 0;
        int drop = 0;
        ((d.fbCtlHndShake & hndshake::kDtrModeMask) == hndshake::kDtrOn ? raise : drop) |=
            TIOCM_DTR;
        if (rtsMode == flow::kRtsOn) {
            raise |= TIOCM_RTS;
        } else if (rtsMode == flow::kRtsOff) {
            drop |= TIOCM_RTS;
        }
        if (const auto rc = changeModemLines(session_, raise, drop); rc != kOk) {
            return rc;
        }
    }

    Kept& kept = *session_.kept;
    kept.writeTimeout = d.usWriteTimeout;
    kept.writeInfinite = (d.fbTimeout & timeout::kWriteInfinite) != 0;
    // VMIN and VTIME are the operator's once a block changes them: the close leaves them as
    // this block set them. A block sent back as it was queried (a tool putting a port back)
    // changes nothing, and the close still puts back what the terminal had before the open.
    const bool readModeChanged = want.cc[VMIN] != seen.term.cc[VMIN] ||
                                 want.cc[VTIME] != seen.term.cc[VTIME] ||
                                 d.usReadTimeout != kept.readTimeout;
    kept.readTimeout = d.usReadTimeout;
    if (session_.putBack && readModeChanged) {
        session_.putBack->readModeSet();
    }
    if (parm.filler) {
        kept.dcbFiller = *parm.filler;
    }
    return kOk;
}

} // namespace qpm::serial::tty
