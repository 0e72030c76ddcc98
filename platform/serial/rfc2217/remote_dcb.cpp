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

struct FlowSetting {
    bool valid = false;
    std::uint8_t outbound = ctl::kFlowNone;
    std::uint8_t inbound = ctl::kFlowNone; // kFlowNone: covered by the outbound value
};

// The option has one outbound and one inbound flow setting; its outbound values name both
// directions at once, so a pair like XON/XOFF both ways is one value.
FlowSetting flowOf(const DcbInfo& d) {
    const bool xonTx = (d.fbFlowReplace & flow::kAutoTransmit) != 0;
    const bool xonRx = (d.fbFlowReplace & flow::kAutoReceive) != 0;
    const bool cts = (d.fbCtlHndShake & hndshake::kCtsOutput) != 0;
    const bool dsr = (d.fbCtlHndShake & hndshake::kDsrOutput) != 0;
    const bool dcd = (d.fbCtlHndShake & hndshake::kDcdOutput) != 0;
    const bool rtsIn = (d.fbFlowReplace & flow::kRtsModeMask) == flow::kRtsInputHandshake;
    const bool dtrIn = (d.fbCtlHndShake & hndshake::kDtrModeMask) == hndshake::kDtrInputHandshake;
    if (int{xonTx} + int{cts} + int{dsr} + int{dcd} > 1 ||
        int{xonRx} + int{rtsIn} + int{dtrIn} > 1) {
        return {};
    }
    FlowSetting f;
    f.valid = true;
    f.outbound = cts     ? ctl::kFlowHardware
                 : dsr   ? ctl::kFlowDsr
                 : dcd   ? ctl::kFlowDcd
                 : xonTx ? ctl::kFlowXonXoff
                         : ctl::kFlowNone;
    const std::uint8_t inbound = xonRx   ? ctl::kInboundXonXoff
                                 : rtsIn ? ctl::kInboundHardware
                                 : dtrIn ? ctl::kInboundDtr
                                         : ctl::kInboundNone;
    const bool covered = (f.outbound == ctl::kFlowNone && inbound == ctl::kInboundNone) ||
                         (f.outbound == ctl::kFlowXonXoff && inbound == ctl::kInboundXonXoff) ||
                         (f.outbound == ctl::kFlowHardware && inbound == ctl::kInboundHardware);
    f.inbound = covered ? ctl::kFlowNone : inbound;
    return f;
}

} // namespace

std::uint32_t RemotePort::handle(On<fn::kSetDcbInfo>, const DcbPacket& parm) {
    const DcbInfo& d = parm.dcb;
    const FlowSetting f = flowOf(d);
    if (!dcbCarried(d) || !f.valid) {
        return kInvalidParameter;
    }
    Step steps[4]{};
    std::size_t count = 0;
    if (f.outbound != outboundFlow_ || f.inbound != inboundFlow_) {
        steps[count++] = Step{comport::kSetControl, f.outbound, outboundFlow_};
        if (f.inbound != ctl::kFlowNone) {
            const std::uint8_t undo =
                inboundFlow_ != ctl::kFlowNone ? inboundFlow_ : ctl::kInboundNone;
            steps[count++] = Step{comport::kSetControl, f.inbound, undo};
        }
    }
    // A changed DTR or RTS mode of on or off takes the line at once; an unchanged one leaves
    // what 46h set.
    std::uint8_t outputs = outputs_;
    const auto mode = [&](std::uint8_t oldMode, std::uint8_t newMode, std::uint8_t offMode,
                          std::uint8_t onMode, std::uint8_t bit, std::uint8_t on,
                          std::uint8_t off) {
        if (newMode == oldMode || (newMode != offMode && newMode != onMode)) {
            return;
        }
        const bool up = newMode == onMode;
        steps[count++] = Step{comport::kSetControl, up ? on : off, (outputs & bit) ? on : off};
        outputs = static_cast<std::uint8_t>(up ? (outputs | bit) : (outputs & ~bit));
    };
    mode(dcb_.fbCtlHndShake & hndshake::kDtrModeMask, d.fbCtlHndShake & hndshake::kDtrModeMask,
         hndshake::kDtrOff, hndshake::kDtrOn, modem_out::kDtr, ctl::kDtrOn, ctl::kDtrOff);
    mode(dcb_.fbFlowReplace & flow::kRtsModeMask, d.fbFlowReplace & flow::kRtsModeMask,
         flow::kRtsOff, flow::kRtsOn, modem_out::kRts, ctl::kRtsOn, ctl::kRtsOff);
    const std::uint32_t rc = apply(std::span(steps).first(count));
    if (rc != kOk) {
        return rc;
    }
    outboundFlow_ = f.outbound;
    inboundFlow_ = f.inbound;
    outputs_ = outputs;
    dcb_ = d;
    if (parm.filler) {
        dcbFiller_ = *parm.filler;
    }
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kGetDcbInfo>, DcbPacket& out) {
    out = DcbPacket{dcb_, dcbFiller_};
    return kOk;
}

} // namespace qpm::serial::rfc2217
