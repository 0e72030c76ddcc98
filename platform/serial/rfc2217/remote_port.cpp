#include "serial/rfc2217/remote_port.h"

#include <algorithm>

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

template <class T> std::uint32_t answer(const T& packet, std::span<std::uint8_t> data) {
    encode(packet, data);
    return kOk;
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

bool lineAcceptable(const LineSettings& s) {
    if (s.bDataBits < 5 || s.bDataBits > 8 || s.bParity > parity::kSpace ||
        s.bStopBits > stop_bits::kTwo) {
        return false;
    }
    // A UART takes two stop bits with 5 data bits as one and a half, and one and a half only
    // with 5 data bits.
    if (s.bDataBits == 5 && s.bStopBits == stop_bits::kTwo) {
        return false;
    }
    return !(s.bDataBits > 5 && s.bStopBits == stop_bits::kOneAndHalf);
}

} // namespace

const RemotePort::Route RemotePort::kRoutes[] = {
    {fn::kSetBitRate, &RemotePort::setBitRate},
    {fn::kSetLineCtrl, &RemotePort::setLineCtrl},
    {fn::kExtSetBitRate, &RemotePort::extSetBitRate},
    {fn::kTransmitImmediate, &RemotePort::transmitImmediate},
    {fn::kSetBreakOff, &RemotePort::setBreakOff},
    {fn::kSetModemCtrl, &RemotePort::setModemCtrl},
    {fn::kStopTransmit, &RemotePort::stopTransmit},
    {fn::kStartTransmit, &RemotePort::startTransmit},
    {fn::kSetBreakOn, &RemotePort::setBreakOn},
    {fn::kSetDcbInfo, &RemotePort::setDcbInfo},
    {fn::kSetEnhancedMode, &RemotePort::setEnhancedMode},
    {fn::kGetBitRate, &RemotePort::getBitRate},
    {fn::kGetLineCtrl, &RemotePort::getLineCtrl},
    {fn::kExtGetBitRate, &RemotePort::extGetBitRate},
    {fn::kGetComStatus, &RemotePort::getComStatus},
    {fn::kGetTransmitStatus, &RemotePort::getTransmitStatus},
    {fn::kGetModemOutput, &RemotePort::getModemOutput},
    {fn::kGetModemInput, &RemotePort::getModemInput},
    {fn::kGetInQueue, &RemotePort::getInQueue},
    {fn::kGetOutQueue, &RemotePort::getOutQueue},
    {fn::kGetComError, &RemotePort::getComError},
    {fn::kGetComEvent, &RemotePort::getComEvent},
    {fn::kGetDcbInfo, &RemotePort::getDcbInfo},
    {fn::kGetEnhancedMode, &RemotePort::getEnhancedMode},
};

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
    const FunctionLayout* layout = layoutOf(function);
    if (layout == nullptr) {
        return kBadCommand;
    }
    if (parm.size() < layout->parmMin || data.size() < layout->dataMin) {
        return kInvalidParameter;
    }
    // A lost server stays lost for this session; the next open connects afresh.
    if (!session_ || !session_->alive()) {
        return kDeviceFailure;
    }
    // The answer never needs more than the layout; a shorter packet gets what it holds.
    data = data.first(std::min(data.size(), layout->dataLength));
    for (const Route& route : kRoutes) {
        if (route.function == function) {
            return (this->*route.handler)(parm, data);
        }
    }
    return kBadCommand;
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

std::uint32_t RemotePort::setBitRate(Parm parm, Data) {
    return setRate(decode<BitRate>(parm)->usBitRate);
}

std::uint32_t RemotePort::getBitRate(Parm, Data data) {
    std::uint16_t rate = 0;
    const std::uint32_t rc = queryRate(rate);
    return rc != kOk ? rc : answer(BitRate{rate}, data);
}

// The option carries whole rates only: any fraction is refused.
std::uint32_t RemotePort::extSetBitRate(Parm parm, Data) {
    const auto p = decode<ExtBitRate>(parm);
    if (p->FractCurrentBitRate != 0 || p->bAlignCurrent != 0) {
        return kInvalidParameter;
    }
    return setRate(p->CurrentBitRate);
}

std::uint32_t RemotePort::extGetBitRate(Parm, Data data) {
    std::uint16_t rate = 0;
    const std::uint32_t rc = queryRate(rate);
    if (rc != kOk) {
        return rc;
    }
    QryExBitRate q{};
    q.CurrentBitRate = rate;
    q.MinimumBitRate = kMinRate;
    q.MaxBitRate = kMaxRate;
    return answer(q, data);
}

std::uint32_t RemotePort::setLineCtrl(Parm parm, Data) {
    const auto p = decode<LineSettings>(parm);
    if (!lineAcceptable(*p)) {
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
        {comport::kSetStopSize, toOptionStop(p->bStopBits), oldStop},
        {comport::kSetParity, toOptionParity(p->bParity), oldParity},
        {comport::kSetDataSize, p->bDataBits, oldData},
    };
    return apply(steps);
}

std::uint32_t RemotePort::getLineCtrl(Parm, Data data) {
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
    return answer(lc, data);
}

// ---- Transmitter and break ----------------------------------------------------------------

std::uint32_t RemotePort::transmitImmediate(Parm parm, Data) {
    const std::uint8_t byte = decode<TransmitImmediate>(parm)->bChar;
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

std::uint32_t RemotePort::stopTransmit(Parm, Data) {
    return suspend(true);
}

std::uint32_t RemotePort::startTransmit(Parm, Data) {
    return suspend(false);
}

std::uint32_t RemotePort::setBreak(bool on, Data data) {
    const std::uint8_t value = on ? ctl::kBreakOn : ctl::kBreakOff;
    const std::uint8_t undo = breakOn_ ? ctl::kBreakOn : ctl::kBreakOff;
    const Step step{comport::kSetControl, value, undo};
    const std::uint32_t rc = apply(std::span(&step, 1));
    if (rc != kOk) {
        return rc;
    }
    breakOn_ = on;
    session_->pump();
    encodePrefix(ComError{session_->errors()}, data);
    return kOk;
}

std::uint32_t RemotePort::setBreakOn(Parm, Data data) {
    return setBreak(true, data);
}

std::uint32_t RemotePort::setBreakOff(Parm, Data data) {
    return setBreak(false, data);
}

// ---- Modem signals ------------------------------------------------------------------------

// Only the signals that change are sent, so a request issued twice costs one exchange. The data
// packet receives the COM error word, which stays pending for 6Dh.
std::uint32_t RemotePort::setModemCtrl(Parm parm, Data data) {
    const auto p = decode<ModemStatus>(parm);
    const auto raise = static_cast<std::uint8_t>(p->fbModemOn & modem_out::kSignals);
    const auto keep = static_cast<std::uint8_t>(p->fbModemOff & modem_out::kSignals);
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
    encodePrefix(ComError{session_->errors()}, data);
    return kOk;
}

std::uint32_t RemotePort::getModemOutput(Parm, Data data) {
    return answer(ModemOutput{outputs_}, data);
}

std::uint32_t RemotePort::getModemInput(Parm, Data data) {
    session_->pump();
    return answer(ModemInput{session_->modemLines()}, data);
}

// ---- Status, queues, error and event words ------------------------------------------------

std::uint32_t RemotePort::getComStatus(Parm, Data data) {
    std::uint8_t status = 0;
    if (xoffReceived_) {
        status |= com_status::kTxWaitXoffReceived;
    }
    if (breakOn_) {
        status |= com_status::kTxWaitBreak;
    }
    return answer(ComStatus{status}, data);
}

// Bytes go to the server at once: nothing waits to be transmitted here.
std::uint32_t RemotePort::getTransmitStatus(Parm, Data data) {
    return answer(TransmitStatus{0}, data);
}

std::uint32_t RemotePort::getInQueue(Parm, Data data) {
    session_->pump();
    return answer(RxQueue{static_cast<std::uint16_t>(session_->queued()), kQueueSize}, data);
}

std::uint32_t RemotePort::getOutQueue(Parm, Data data) {
    return answer(RxQueue{0, kQueueSize}, data);
}

std::uint32_t RemotePort::getComError(Parm, Data data) {
    session_->pump();
    return answer(ComError{session_->takeErrors()}, data);
}

std::uint32_t RemotePort::getComEvent(Parm, Data data) {
    session_->pump();
    return answer(ComEvent{session_->takeEvents()}, data);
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

std::uint32_t RemotePort::setDcbInfo(Parm parm, Data) {
    const auto d = decode<DcbInfo>(parm);
    const FlowSetting f = flowOf(*d);
    if (!dcbCarried(*d) || !f.valid) {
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
    mode(dcb_.fbCtlHndShake & hndshake::kDtrModeMask, d->fbCtlHndShake & hndshake::kDtrModeMask,
         hndshake::kDtrOff, hndshake::kDtrOn, modem_out::kDtr, ctl::kDtrOn, ctl::kDtrOff);
    mode(dcb_.fbFlowReplace & flow::kRtsModeMask, d->fbFlowReplace & flow::kRtsModeMask,
         flow::kRtsOff, flow::kRtsOn, modem_out::kRts, ctl::kRtsOn, ctl::kRtsOff);
    const std::uint32_t rc = apply(std::span(steps).first(count));
    if (rc != kOk) {
        return rc;
    }
    outboundFlow_ = f.outbound;
    inboundFlow_ = f.inbound;
    outputs_ = outputs;
    dcb_ = *d;
    if (parm.size() >= DcbInfo::kStorageSize) {
        dcbFiller_ = parm[DcbInfo::kSize];
    }
    return kOk;
}

std::uint32_t RemotePort::getDcbInfo(Parm, Data data) {
    encode(dcb_, data);
    if (data.size() >= DcbInfo::kStorageSize) {
        data[DcbInfo::kSize] = dcbFiller_;
    }
    return kOk;
}

// A remote port has no enhanced mode the option could reach: it reports none, and only a
// request that leaves it off is taken.
std::uint32_t RemotePort::setEnhancedMode(Parm parm, Data) {
    const auto p = decode<EnhancedModeParams>(parm);
    const std::uint8_t asked = enhanced::kEnabled | enhanced::kDmaRxMask | enhanced::kDmaTxMask;
    if ((p->EnhancedFlags & asked) != 0) {
        return kInvalidParameter;
    }
    enhancedFiller_ = p->abFiller;
    enhancedReserved_ = p->Reserved;
    return kOk;
}

std::uint32_t RemotePort::getEnhancedMode(Parm, Data data) {
    return answer(EnhancedModeParams{0, enhancedFiller_, enhancedReserved_}, data);
}

} // namespace qpm::serial::rfc2217
