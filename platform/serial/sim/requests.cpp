// What each category-1 function does to a simulated port. A refused request changes nothing (the
// gate writes the answer only when a handler succeeds).
#include "serial/dispatch.h"
#include "serial/line_rules.h"
#include "serial/sim/model.h"
#include "serial/sim/session.h"

#include <utility>

namespace qpm::serial::sim {

// port_ refers to what owned_ holds, so owned_ must stay declared before it. The model advances
// before the open, so traffic up to now meets the port as it was.
SimSession::SimSession(Model& model, std::shared_ptr<SimPort> port)
    : model_(model), owned_(std::move(port)), port_(*owned_) {
    model_.advance();
    model_.open(port_);
}

// Closes a session its user left open; after an explicit close() this does nothing.
SimSession::~SimSession() {
    (void)SimSession::close();
}

Result SimSession::ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                         std::span<std::uint8_t> data) {
    // The count lives on the port, so it runs on across sessions, and failed calls count too. With
    // an @odd rule, call 1 fails, call 2 passes and call 3 fails.
    const std::uint64_t call = ++port_.calls[function];
    // The first rule that matches decides the return code. It returns before the lines advance and
    // before dispatch, so an injected failure changes only the count.
    for (const FailRule& rule : port_.options.fails) {
        if (rule.function == function && rule.failsCall(call)) {
            return {rule.rc, "injected"};
        }
    }
    model_.advance(); // the lines up to now, before the request sees them
    Result rc = dispatch(function, parm, data, *this);
    model_.advance(); // what the request let go starts on the line now
    return rc;
}

// Takes only what fits and still returns kOk, so callers must look at written: with room for 10
// bytes, a write of 25 gives 10. The second advance lets a timed port start sending at once.
std::uint32_t SimSession::write(std::span<const std::uint8_t> bytes, std::size_t& written) {
    model_.advance();
    written = model_.write(port_, bytes);
    model_.advance();
    return kOk;
}

// Does not wait for input: an empty queue gives got = 0 and kOk. Reading may drain a timed port's
// queue far enough to ask for XON, which the second advance puts on the line.
std::uint32_t SimSession::read(std::span<std::uint8_t> into, std::size_t& got) {
    model_.advance();
    got = model_.read(port_, into);
    model_.advance();
    return kOk;
}

Result SimSession::close() {
    // The flag lets model_.close() run once per session, however often close() is called; later
    // calls still return kOk.
    if (open_) {
        open_ = false;
        model_.advance();
        model_.close(port_);
    }
    return kOk;
}

// ---- Bit rate and line --------------------------------------------------------------------

std::uint32_t SimSession::handle(On<fn::kSetBitRate>, const BitRate& parm) {
    if (parm.usBitRate < kMinRate || parm.usBitRate > kMaxRate) {
        return kInvalidParameter;
    }
    port_.rate = parm.usBitRate;
    // This packet holds whole bits per second, and framing() adds fraction / 256 to the rate. A
    // fraction left from an extended request would turn a new 9600 into, say, 9600.5.
    port_.fraction = 0;
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetBitRate>, BitRate& out) {
    // The fraction is left out: a port at 9600 with fraction 128 reads as 9600 here, and in full
    // through the extended query.
    out = BitRate{port_.rate};
    return kOk;
}

// The fraction counts 256ths of a bit per second: 57600 with any fraction is above the maximum.
std::uint32_t SimSession::handle(On<fn::kExtSetBitRate>, const ExtBitRate& parm) {
    const bool aboveMax = parm.CurrentBitRate > kMaxRate ||
                          (parm.CurrentBitRate == kMaxRate && parm.FractCurrentBitRate);
    // The lower bound needs no look at the fraction, which can only raise the rate. At the top,
    // 57599 with fraction 255 passes, while 57600 with fraction 1 does not.
    if (parm.bAlignCurrent != 0 || parm.CurrentBitRate < kMinRate || aboveMax) {
        return kInvalidParameter;
    }
    port_.rate = parm.CurrentBitRate;
    port_.fraction = parm.FractCurrentBitRate;
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kExtGetBitRate>, QryExBitRate& out) {
    out.CurrentBitRate = port_.rate;
    out.FractCurrentBitRate = port_.fraction;
    out.MinimumBitRate = kMinRate;
    out.MaxBitRate = kMaxRate;
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kSetLineCtrl>, const LineSettings& parm) {
    if (!lineAcceptable(parm)) {
        return kInvalidParameter;
    }
    port_.line = parm;
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetLineCtrl>, LineControl& out) {
    // Reports breakOn, which both timed and untimed ports set; breakOnWire is set for timed ports
    // only.
    out = LineControl{port_.line.bDataBits, port_.line.bParity, port_.line.bStopBits,
                      static_cast<std::uint8_t>(port_.breakOn ? 1 : 0)};
    return kOk;
}

// ---- Transmitter and break ----------------------------------------------------------------

std::uint32_t SimSession::handle(On<fn::kTransmitImmediate>, const TransmitImmediate& parm) {
    // Immediate characters leave before the transmit queue, in the order they were given.
    port_.immediate.push_back(parm.bChar);
    model_.pump(port_);
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kStopTransmit>) {
    // Nothing is dropped here: the queues keep their bytes, and a character already on the line
    // finishes.
    port_.xoffReceived = true;
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kStartTransmit>) {
    port_.xoffReceived = false;
    // Clearing the flag sends nothing by itself; the pump gets waiting bytes moving again.
    model_.pump(port_);
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kSetBreakOn>, ComError& out) {
    model_.breakOn(port_);
    out = ComError{port_.errors};
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kSetBreakOff>, ComError& out) {
    model_.breakOff(port_);
    out = ComError{port_.errors};
    return kOk;
}

// ---- Modem signals ------------------------------------------------------------------------

std::uint32_t SimSession::handle(On<fn::kSetModemCtrl>, const ModemStatus& parm, ComError& out) {
    // fbModemOn holds the signals to raise, but fbModemOff holds the signals to keep, so a zero
    // bit there drops its signal. Bits outside kSignals are ignored.
    const auto raise = static_cast<std::uint8_t>(parm.fbModemOn & modem_out::kSignals);
    const auto keep = static_cast<std::uint8_t>(parm.fbModemOff & modem_out::kSignals);
    // A raised signal must also have its keep bit set. Raising RTS with fbModemOff zero is
    // refused; raising it with every keep bit set turns RTS on and leaves DTR alone.
    if ((raise & ~keep) != 0) {
        return kInvalidParameter; // the same signal raised and dropped
    }
    // A signal ends up on if it is raised, or if it was on and is kept. One that was off stays off
    // when merely kept.
    const auto next = [&](bool now, std::uint8_t bit) {
        return (raise & bit) != 0 || (now && (keep & bit) != 0);
    };
    model_.setOutputs(port_, next(port_.dtr, modem_out::kDtr), next(port_.rts, modem_out::kRts));
    out = ComError{port_.errors}; // as 45h and 4Bh: read, not cleared
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetModemOutput>, ModemOutput& out) {
    out = ModemOutput{model_.modemOutput(port_)};
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetModemInput>, ModemInput& out) {
    out = ModemInput{model_.modemInput(port_)};
    return kOk;
}

// ---- Status, queues, error and event words ------------------------------------------------

std::uint32_t SimSession::handle(On<fn::kGetComStatus>, ComStatus& out) {
    out = ComStatus{model_.comStatus(port_)};
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetTransmitStatus>, TransmitStatus& out) {
    out.fbTransmitStatus = model_.transmitStatus(port_);
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetInQueue>, RxQueue& out) {
    out = RxQueue{static_cast<std::uint16_t>(port_.receive.size()), kQueueSize};
    return kOk;
}

// Written bytes the transmitter has not yet taken (the program itself never writes).
std::uint32_t SimSession::handle(On<fn::kGetOutQueue>, RxQueue& out) {
    out = RxQueue{static_cast<std::uint16_t>(port_.transmit.size()), kQueueSize};
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetComError>, ComError& out) {
    // The word is copied before it is cleared, so each error is reported here once. The event word
    // below is taken the same way.
    out = ComError{port_.errors};
    port_.errors = 0;
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetComEvent>, ComEvent& out) {
    out = ComEvent{port_.events};
    port_.events = 0;
    return kOk;
}

// ---- Device control block and enhanced mode -----------------------------------------------

std::uint32_t SimSession::handle(On<fn::kSetDcbInfo>, const DcbPacket& parm) {
    const DcbInfo& d = parm.dcb;
    // Both checks come before the block is stored, so a refused packet leaves the old settings
    // whole.
    if ((d.fbCtlHndShake & hndshake::kDtrModeMask) == hndshake::kDtrModeMask ||
        (d.fbTimeout & timeout::kReadModeMask) == 0) {
        return kInvalidParameter;
    }
    // The old modes must be read before the new block overwrites them, or no change would ever be
    // seen.
    const std::uint8_t oldDtrMode = port_.dcb.fbCtlHndShake & hndshake::kDtrModeMask;
    const std::uint8_t oldRtsMode = port_.dcb.fbFlowReplace & flow::kRtsModeMask;
    port_.dcb = d;
    // A packet without the filler leaves the stored one as it was, and kGetDcbInfo returns it.
    if (parm.filler) {
        port_.dcbFiller = *parm.filler;
    }
    // A changed control mode takes the line at once; an unchanged one leaves what 46h set.
    const bool modesChanged = oldDtrMode != (d.fbCtlHndShake & hndshake::kDtrModeMask) ||
                              oldRtsMode != (d.fbFlowReplace & flow::kRtsModeMask);
    if (port_.sessions > 0 && modesChanged) {
        model_.applyControlModes(port_);
    }
    model_.pump(port_); // the output handshake may have changed
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetDcbInfo>, DcbPacket& out) {
    out = DcbPacket{port_.dcb, port_.dcbFiller};
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kSetEnhancedMode>, const EnhancedModeParams& parm) {
    const bool on = (parm.EnhancedFlags & enhanced::kEnabled) != 0;
    const auto rx = static_cast<std::uint8_t>((parm.EnhancedFlags & enhanced::kDmaRxMask) >>
                                              enhanced::kDmaRxShift);
    const auto tx = static_cast<std::uint8_t>((parm.EnhancedFlags & enhanced::kDmaTxMask) >>
                                              enhanced::kDmaTxShift);
    // Each DMA field may be 0, 1 or 2, and both must be 0 when enhanced mode is off. So off with
    // rx = 1 is refused, and on with rx = 2, tx = 0 is accepted.
    if (rx == 3 || tx == 3 || (!on && (rx != 0 || tx != 0))) {
        return kInvalidParameter;
    }
    port_.enhancedOn = on;
    port_.dmaRx = rx;
    port_.dmaTx = tx;
    // Kept so that kGetEnhancedMode returns these bytes as they were set.
    port_.enhancedFiller = parm.abFiller;
    port_.enhancedReserved = parm.Reserved;
    return kOk;
}

std::uint32_t SimSession::handle(On<fn::kGetEnhancedMode>, EnhancedModeParams& out) {
    std::uint8_t flags = enhanced::kSupported;
    if (port_.enhancedOn) {
        flags |= enhanced::kEnabled;
    }
    flags |= static_cast<std::uint8_t>(port_.dmaRx << enhanced::kDmaRxShift);
    flags |= static_cast<std::uint8_t>(port_.dmaTx << enhanced::kDmaTxShift);
    // The active bits are worked out at each query, not stored. On with rx = 2 and tx = 0 reports
    // receive DMA active and transmit DMA not.
    if (port_.enhancedOn && port_.dmaRx != 0) {
        flags |= enhanced::kDmaRxActive;
    }
    if (port_.enhancedOn && port_.dmaTx != 0) {
        flags |= enhanced::kDmaTxActive;
    }
    out = EnhancedModeParams{flags, port_.enhancedFiller, port_.enhancedReserved};
    return kOk;
}

} // namespace qpm::serial::sim
