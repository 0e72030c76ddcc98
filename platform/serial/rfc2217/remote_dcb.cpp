// The device control block of a remote port (53h/73h): what the option can carry of it (flow
// control and the DTR and RTS modes) is set on the server, the rest kept here or refused.
#include "serial/rfc2217/remote_port.h"

namespace qpm::serial::rfc2217 {

namespace {

namespace ctl = comport::control;

bool usesXonXoff(const DcbInfo& d) {
    return (d.fbFlowReplace & (flow::kAutoTransmit | flow::kAutoReceive)) != 0;
}

// The option cannot name the flow control characters: the server's are the usual ones. Others
// are kept while nothing uses them.
bool standardXonXoff(const DcbInfo& d) {
    return d.bXONChar == 0x11 && d.bXOFFChar == 0x13;
}

// What the option cannot carry: a DCB asking for any of it is refused as a whole.
bool dcbCarried(const DcbInfo& d) {
    const std::uint8_t dtrMode = d.fbCtlHndShake & hndshake::kDtrModeMask;
    const std::uint8_t rtsMode = d.fbFlowReplace & flow::kRtsModeMask;
    const std::uint8_t processing =
        flow::kErrorReplacement | flow::kNullStripping | flow::kBreakReplacement;
    const std::uint8_t buffering =
        timeout::kBufferingMask | timeout::kTriggerMask | timeout::kTxLoad16;
    return dtrMode != hndshake::kDtrModeMask && rtsMode != flow::kRtsToggle &&
           (d.fbCtlHndShake & hndshake::kDsrInputSensitivity) == 0 &&
           (d.fbFlowReplace & processing) == 0 && (d.fbTimeout & timeout::kReadModeMask) != 0 &&
           (d.fbTimeout & buffering) == 0 && (!usesXonXoff(d) || standardXonXoff(d));
}

// Flow control as the option carries it everywhere: SET-CONTROL 1 (none), 2 (XON/XOFF) or 3
// (hardware), each acting on both directions. Servers leave the option's inbound values and
// its DSR, DCD and DTR handshakes (13 to 19) unanswered or refuse them, so what only those could
// carry is refused here. Hardware flow control couples the two halves, as Linux's CRTSCTS does:
// asking for either the CTS output handshake or the RTS input handshake switches it on (and it
// reads back with both), dropping either switches it off (see hardwareMeant).
struct FlowSetting {
    bool valid = false;
    std::uint8_t value = ctl::kFlowNone;
};

// Whether hardware flow control is meant: a request that changes either half switches both
// (on from off, off from on), judged against the block last reported by 73h, which is what the
// program's dialogs read and edit; the program issues every request twice, and against the
// port's state the second of a pair would switch the first back. Without a report, the port's
// state is the reference. The termios driver judges the same way.
bool hardwareMeant(const DcbInfo& d, const DcbInfo& base, bool hardwareNow) {
    const auto cts = [](const DcbInfo& b) { return (b.fbCtlHndShake & hndshake::kCtsOutput) != 0; };
    const auto rtsIn = [](const DcbInfo& b) {
        return (b.fbFlowReplace & flow::kRtsModeMask) == flow::kRtsInputHandshake;
    };
    const bool changed = cts(d) != cts(base) || rtsIn(d) != rtsIn(base);
    return changed ? !(cts(base) && rtsIn(base)) : hardwareNow;
}

FlowSetting flowOf(const DcbInfo& d, const DcbInfo& base, bool hardwareNow) {
    const bool xonTx = (d.fbFlowReplace & flow::kAutoTransmit) != 0;
    const bool xonRx = (d.fbFlowReplace & flow::kAutoReceive) != 0;
    const bool dsr = (d.fbCtlHndShake & hndshake::kDsrOutput) != 0;
    const bool dcd = (d.fbCtlHndShake & hndshake::kDcdOutput) != 0;
    const bool dtrIn = (d.fbCtlHndShake & hndshake::kDtrModeMask) == hndshake::kDtrInputHandshake;
    const bool hardware = hardwareMeant(d, base, hardwareNow);
    if (dsr || dcd || dtrIn || xonTx != xonRx || (hardware && xonTx)) {
        return {};
    }
    return {true, hardware ? ctl::kFlowHardware : xonTx ? ctl::kFlowXonXoff : ctl::kFlowNone};
}

// The DCB as the port now is: hardware flow control with both halves, or with neither and RTS
// raised as it was before the handshake took it.
DcbInfo coupled(DcbInfo d, std::uint8_t flowValue) {
    const bool rtsIn = (d.fbFlowReplace & flow::kRtsModeMask) == flow::kRtsInputHandshake;
    if (flowValue == ctl::kFlowHardware) {
        d.fbCtlHndShake |= hndshake::kCtsOutput;
        d.fbFlowReplace = static_cast<std::uint8_t>((d.fbFlowReplace & ~flow::kRtsModeMask) |
                                                    flow::kRtsInputHandshake);
    } else {
        d.fbCtlHndShake = static_cast<std::uint8_t>(d.fbCtlHndShake & ~hndshake::kCtsOutput);
        if (rtsIn) {
            d.fbFlowReplace =
                static_cast<std::uint8_t>((d.fbFlowReplace & ~flow::kRtsModeMask) | flow::kRtsOn);
        }
    }
    return d;
}

} // namespace

Result RemotePort::handle(On<fn::kSetDcbInfo>, const DcbPacket& parm) {
    const FlowSetting f = flowOf(parm.dcb, reported_.value_or(dcb_), flow_ == ctl::kFlowHardware);
    if (!dcbCarried(parm.dcb) || !f.valid) {
        return kInvalidParameter; // nothing sent
    }
    const DcbInfo d = coupled(parm.dcb, f.value);
    // pyserial's server adds XON/XOFF to hardware flow control and the other way round instead
    // of replacing one by the other: a change between the two goes through none.
    const std::uint8_t before = flow_;
    const bool throughNone =
        f.value != ctl::kFlowNone && before != ctl::kFlowNone && f.value != before;
    if (throughNone) {
        Step none{comport::kSetControl, ctl::kFlowNone, before};
        if (Result rc = apply(std::span(&none, 1)); rc != kOk) {
            return rc;
        }
        flow_ = ctl::kFlowNone;
    }
    Step steps[3]{};
    std::size_t count = 0;
    if (f.value != flow_) {
        steps[count++] = Step{comport::kSetControl, f.value, flow_};
    }
    // A DTR or RTS mode that changes to on or off takes the line there, and is sent when the
    // line is not there already (so leaving the RTS handshake, which never moved the line as
    // this session knows it, leaves RTS raised without a word); an unchanged mode leaves what
    // 46h set.
    std::uint8_t outputs = outputs_;
    const auto mode = [&](std::uint8_t oldMode, std::uint8_t newMode, std::uint8_t offMode,
                          std::uint8_t onMode, std::uint8_t bit, std::uint8_t on,
                          std::uint8_t off) {
        if (newMode == oldMode || (newMode != offMode && newMode != onMode)) {
            return;
        }
        const bool up = newMode == onMode;
        if (up == ((outputs & bit) != 0)) {
            return;
        }
        steps[count++] = Step{comport::kSetControl, up ? on : off, up ? off : on};
        outputs = static_cast<std::uint8_t>(up ? (outputs | bit) : (outputs & ~bit));
    };
    mode(dcb_.fbCtlHndShake & hndshake::kDtrModeMask, d.fbCtlHndShake & hndshake::kDtrModeMask,
         hndshake::kDtrOff, hndshake::kDtrOn, modem_out::kDtr, ctl::kDtrOn, ctl::kDtrOff);
    mode(dcb_.fbFlowReplace & flow::kRtsModeMask, d.fbFlowReplace & flow::kRtsModeMask,
         flow::kRtsOff, flow::kRtsOn, modem_out::kRts, ctl::kRtsOn, ctl::kRtsOff);
    Result rc = apply(std::span(steps).first(count));
    if (rc != kOk) {
        if (throughNone && rc == kInvalidParameter) {
            // The way through none is taken back too: a refusal changes nothing.
            std::uint32_t back = 0;
            if (session_->exchange(comport::kSetControl, before, back) !=
                    Session::Outcome::kAnswered ||
                back != before) {
                return {kDeviceFailure, "the server kept a value, and the way back to its flow "
                                        "control failed"};
            }
            flow_ = before;
        }
        return rc;
    }
    flow_ = f.value;
    outputs_ = outputs;
    dcb_ = d;
    if (parm.filler) {
        dcbFiller_ = *parm.filler;
    }
    return kOk;
}

Result RemotePort::handle(On<fn::kGetDcbInfo>, DcbPacket& out) {
    out = DcbPacket{dcb_, dcbFiller_};
    reported_ = dcb_;
    return kOk;
}

} // namespace qpm::serial::rfc2217
