#include "serial/rfc2217/remote_port.h"

#include "serial/line_rules.h"

namespace qpm::serial::rfc2217 {
namespace {

namespace ctl = comport::control;

// The state the port reports after open: what the session sets up (no flow control; DTR and
// RTS raised as the device's open leaves them) and what this driver keeps itself.
DcbInfo initialDcb() {
    DcbInfo d;
    d.usWriteTimeout = 6000;
    d.usReadTimeout = 6000;
    d.fbCtlHndShake = hndshake::kDtrOn;
    d.fbFlowReplace = flow::kRtsOn;
    d.fbTimeout = timeout::kReadNormal; // no hardware buffering the option could reach
    d.bXONChar = 0x11;
    d.bXOFFChar = 0x13;
    return d;
}

std::uint8_t toOptionParity(std::uint8_t parity) {
    return static_cast<std::uint8_t>(parity + comport::parity::kNone);
}

// A UART sends two stop bits with 5 data bits as one and a half, and servers on Linux know only
// one or two (ser2net leaves the option's 1.5 unanswered): 1.5 travels as two, and two with 5
// data bits reads back as 1.5.
std::uint8_t toOptionStop(std::uint8_t stop) {
    return stop == stop_bits::kOne ? comport::stop_size::kOne : comport::stop_size::kTwo;
}

} // namespace

RemotePort::RemotePort(std::unique_ptr<Session> session)
    : session_(std::move(session)), dcb_(initialDcb()), outboundFlow_(ctl::kFlowNone),
      inboundFlow_(ctl::kFlowNone) {}

RemotePort::~RemotePort() = default;

std::uint32_t RemotePort::close() {
    session_.reset();
    return kOk;
}

std::uint32_t RemotePort::ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                                std::span<std::uint8_t> data) {
    return dispatch(function, parm, data, [this](auto on, auto&... packets) -> std::uint32_t {
        // A lost server stays lost for this session; the next open connects afresh.
        if (!session_ || !session_->alive()) {
            return kDeviceFailure;
        }
        return handle(on, packets...);
    });
}

// ---- Exchanges with the server ------------------------------------------------------------

std::uint32_t RemotePort::query(std::uint8_t code, std::uint32_t& value) {
    return session_->exchange(code, comport::kQuery, value) == Session::Outcome::kAnswered
               ? kOk
               : kDeviceFailure;
}

std::uint32_t RemotePort::apply(std::span<const Step> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::uint32_t answered = 0;
        if (session_->exchange(steps[i].code, steps[i].value, answered) !=
            Session::Outcome::kAnswered) {
            return kDeviceFailure;
        }
        if (answered != steps[i].value) {
            // The server kept another value: put back what this request already changed.
            for (std::size_t j = i; j-- > 0;) {
                std::uint32_t ignored = 0;
                if (session_->exchange(steps[j].code, steps[j].undo, ignored) !=
                    Session::Outcome::kAnswered) {
                    return kDeviceFailure;
                }
            }
            return kInvalidParameter;
        }
    }
    return kOk;
}

std::uint32_t RemotePort::setRate(std::uint32_t rate) {
    // 0 would ask for the current rate instead of setting one.
    if (rate == 0) {
        return kInvalidParameter;
    }
    const Step step{comport::kSetBaudRate, rate, rate};
    return apply(std::span(&step, 1));
}

std::uint32_t RemotePort::queryRate(std::uint16_t& rate) {
    std::uint32_t value = 0;
    if (query(comport::kSetBaudRate, value) != kOk || value == 0) {
        return kDeviceFailure;
    }
    // A rate above the 16-bit fields shows as the highest they carry, not as its low half.
    rate = static_cast<std::uint16_t>(value > kMaxRate ? kMaxRate : value);
    return kOk;
}

// ---- Bit rate and line --------------------------------------------------------------------

std::uint32_t RemotePort::handle(On<fn::kSetBitRate>, const BitRate& parm) {
    return setRate(parm.usBitRate);
}

std::uint32_t RemotePort::handle(On<fn::kGetBitRate>, BitRate& out) {
    std::uint16_t rate = 0;
    if (const std::uint32_t rc = queryRate(rate); rc != kOk) {
        return rc;
    }
    out = BitRate{rate};
    return kOk;
}

// The option carries whole rates only: any fraction is refused.
std::uint32_t RemotePort::handle(On<fn::kExtSetBitRate>, const ExtBitRate& parm) {
    if (parm.FractCurrentBitRate != 0 || parm.bAlignCurrent != 0) {
        return kInvalidParameter;
    }
    return setRate(parm.CurrentBitRate);
}

std::uint32_t RemotePort::handle(On<fn::kExtGetBitRate>, QryExBitRate& out) {
    std::uint16_t rate = 0;
    const std::uint32_t rc = queryRate(rate);
    if (rc != kOk) {
        return rc;
    }
    out.CurrentBitRate = rate;
    out.MinimumBitRate = kMinRate;
    out.MaxBitRate = kMaxRate;
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kSetLineCtrl>, const LineSettings& parm) {
    if (!lineAcceptable(parm)) {
        return kInvalidParameter;
    }
    std::uint32_t oldStop = 0;
    std::uint32_t oldParity = 0;
    std::uint32_t oldData = 0;
    if (query(comport::kSetStopSize, oldStop) != kOk ||
        query(comport::kSetParity, oldParity) != kOk ||
        query(comport::kSetDataSize, oldData) != kOk) {
        return kDeviceFailure;
    }
    // Stop size first: it is the setting servers most often cannot make, and then nothing
    // has changed yet.
    const Step steps[] = {
        {comport::kSetStopSize, toOptionStop(parm.bStopBits), oldStop},
        {comport::kSetParity, toOptionParity(parm.bParity), oldParity},
        {comport::kSetDataSize, parm.bDataBits, oldData},
    };
    return apply(steps);
}

std::uint32_t RemotePort::handle(On<fn::kGetLineCtrl>, LineControl& out) {
    std::uint32_t size = 0;
    std::uint32_t par = 0;
    std::uint32_t stop = 0;
    if (query(comport::kSetDataSize, size) != kOk || query(comport::kSetParity, par) != kOk ||
        query(comport::kSetStopSize, stop) != kOk) {
        return kDeviceFailure;
    }
    LineControl lc;
    if (size < 5 || size > 8 || par < comport::parity::kNone || par > comport::parity::kSpace) {
        return kDeviceFailure; // values the option does not have
    }
    lc.bDataBits = static_cast<std::uint8_t>(size);
    lc.bParity = static_cast<std::uint8_t>(par - comport::parity::kNone);
    switch (stop) {
    case comport::stop_size::kOne:
        lc.bStopBits = stop_bits::kOne;
        break;
    case comport::stop_size::kTwo:
        lc.bStopBits = size == 5 ? stop_bits::kOneAndHalf : stop_bits::kTwo;
        break;
    case comport::stop_size::kOneAndHalf:
        lc.bStopBits = stop_bits::kOneAndHalf;
        break;
    default:
        return kDeviceFailure;
    }
    lc.fTransBreak = breakOn_ ? 1 : 0;
    out = lc;
    return kOk;
}

// ---- Transmitter and break ----------------------------------------------------------------

std::uint32_t RemotePort::handle(On<fn::kTransmitImmediate>, const TransmitImmediate& parm) {
    const std::uint8_t byte = parm.bChar;
    if (!session_->sendData(std::span(&byte, 1))) {
        return kDeviceFailure;
    }
    session_->addEvents(com_event::kLastCharSent);
    return kOk;
}

// The option's flow control suspend and resume carry no answer; the fence that follows makes
// sure whatever a server says to them has been read before the next request.
std::uint32_t RemotePort::suspend(bool on) {
    std::uint32_t ignored = 0;
    if (!session_->post(on ? comport::kFlowControlSuspend : comport::kFlowControlResume, 0) ||
        session_->exchange(comport::kSetBaudRate, comport::kQuery, ignored, true) !=
            Session::Outcome::kAnswered) {
        return kDeviceFailure;
    }
    xoffReceived_ = on;
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kStopTransmit>) {
    return suspend(true);
}

std::uint32_t RemotePort::handle(On<fn::kStartTransmit>) {
    return suspend(false);
}

std::uint32_t RemotePort::setBreak(bool on, ComError& out) {
    const std::uint8_t value = on ? ctl::kBreakOn : ctl::kBreakOff;
    const std::uint8_t undo = breakOn_ ? ctl::kBreakOn : ctl::kBreakOff;
    const Step step{comport::kSetControl, value, undo};
    const std::uint32_t rc = apply(std::span(&step, 1));
    if (rc != kOk) {
        return rc;
    }
    breakOn_ = on;
    session_->pump();
    out = ComError{session_->errors()};
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kSetBreakOn>, ComError& out) {
    return setBreak(true, out);
}

std::uint32_t RemotePort::handle(On<fn::kSetBreakOff>, ComError& out) {
    return setBreak(false, out);
}

// ---- Modem signals ------------------------------------------------------------------------

// Only the signals that change are sent, so a request issued twice costs one exchange. The data
// packet receives the COM error word, which stays pending for 6Dh.
std::uint32_t RemotePort::handle(On<fn::kSetModemCtrl>, const ModemStatus& parm, ComError& out) {
    const auto raise = static_cast<std::uint8_t>(parm.fbModemOn & modem_out::kSignals);
    const auto keep = static_cast<std::uint8_t>(parm.fbModemOff & modem_out::kSignals);
    if ((raise & ~keep) != 0) {
        return kInvalidParameter; // the same signal raised and dropped
    }
    const auto next = static_cast<std::uint8_t>(raise | (outputs_ & keep));
    Step steps[2]{};
    std::size_t count = 0;
    const auto change = [&](std::uint8_t bit, std::uint8_t on, std::uint8_t off) {
        if (((next ^ outputs_) & bit) != 0) {
            const bool up = (next & bit) != 0;
            steps[count++] = Step{comport::kSetControl, up ? on : off, up ? off : on};
        }
    };
    change(modem_out::kDtr, ctl::kDtrOn, ctl::kDtrOff);
    change(modem_out::kRts, ctl::kRtsOn, ctl::kRtsOff);
    const std::uint32_t rc = apply(std::span(steps).first(count));
    if (rc != kOk) {
        return rc;
    }
    outputs_ = next;
    session_->pump();
    out = ComError{session_->errors()};
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kGetModemOutput>, ModemOutput& out) {
    out = ModemOutput{outputs_};
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kGetModemInput>, ModemInput& out) {
    session_->pump();
    out = ModemInput{session_->modemLines()};
    return kOk;
}

// ---- Status, queues, error and event words ------------------------------------------------

std::uint32_t RemotePort::handle(On<fn::kGetComStatus>, ComStatus& out) {
    std::uint8_t status = 0;
    if (xoffReceived_) {
        status |= com_status::kTxWaitXoffReceived;
    }
    if (breakOn_) {
        status |= com_status::kTxWaitBreak;
    }
    out = ComStatus{status};
    return kOk;
}

// Bytes go to the server at once: nothing waits to be transmitted here.
std::uint32_t RemotePort::handle(On<fn::kGetTransmitStatus>, TransmitStatus& out) {
    out = TransmitStatus{0};
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kGetInQueue>, RxQueue& out) {
    session_->pump();
    out = RxQueue{static_cast<std::uint16_t>(session_->queued()), kQueueSize};
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kGetOutQueue>, RxQueue& out) {
    out = RxQueue{0, kQueueSize};
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kGetComError>, ComError& out) {
    session_->pump();
    out = ComError{session_->takeErrors()};
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kGetComEvent>, ComEvent& out) {
    session_->pump();
    out = ComEvent{session_->takeEvents()};
    return kOk;
}

// ---- Device control block and enhanced mode -----------------------------------------------

namespace {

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

// A remote port has no enhanced mode the option could reach: it reports none, and only a
// request that leaves it off is taken.
std::uint32_t RemotePort::handle(On<fn::kSetEnhancedMode>, const EnhancedModeParams& parm) {
    const std::uint8_t asked = enhanced::kEnabled | enhanced::kDmaRxMask | enhanced::kDmaTxMask;
    if ((parm.EnhancedFlags & asked) != 0) {
        return kInvalidParameter;
    }
    enhancedFiller_ = parm.abFiller;
    enhancedReserved_ = parm.Reserved;
    return kOk;
}

std::uint32_t RemotePort::handle(On<fn::kGetEnhancedMode>, EnhancedModeParams& out) {
    out = EnhancedModeParams{0, enhancedFiller_, enhancedReserved_};
    return kOk;
}

} // namespace qpm::serial::rfc2217
