// What each category-1 function does to a simulated port. A refused request changes nothing (the
// gate writes the answer only when a handler succeeds).
#include "serial/dispatch.h"
#include "serial/line_rules.h"
#include "serial/sim/model.h"

namespace qpm::serial::sim {

// Entry point for one request. The call is counted first, even if it then fails, so the rules see
// numbers starting at 1 for each function on this port. The first rule that matches returns its
// code before dispatch, leaving the rest of the port's state untouched. Otherwise the type of `on`
// selects the handle overload for the decoded packets.
std::uint32_t Model::request(SimPort& port, std::uint8_t function,
                             std::span<const std::uint8_t> parm, std::span<std::uint8_t> data) {
    const std::uint64_t call = ++port.calls[function];
    for (const FailRule& rule : port.options.fails) {
        if (rule.function == function && rule.failsCall(call)) {
            return rule.rc;
        }
    }
    return dispatch(function, parm, data,
                    [&](auto on, auto&... packets) { return handle(on, port, packets...); });
}

// ---- Bit rate and line --------------------------------------------------------------------

std::uint32_t Model::handle(On<fn::kSetBitRate>, SimPort& port, const BitRate& parm) {
    if (parm.usBitRate < kMinRate || parm.usBitRate > kMaxRate) {
        return kInvalidParameter;
    }
    port.rate = parm.usBitRate;
    // The receiver compares fractions too, so one left over from an extended request would turn
    // bytes between two ports at the same whole rate into framing errors.
    port.fraction = 0;
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetBitRate>, SimPort& port, BitRate& out) {
    out = BitRate{port.rate};
    return kOk;
}

// The fraction counts 256ths of a bit per second: 57600 with any fraction is above the maximum.
std::uint32_t Model::handle(On<fn::kExtSetBitRate>, SimPort& port, const ExtBitRate& parm) {
    const bool aboveMax = parm.CurrentBitRate > kMaxRate ||
                          (parm.CurrentBitRate == kMaxRate && parm.FractCurrentBitRate);
    // Both limits are inclusive: 10 and 57600 pass with a zero fraction. The check also ensures
    // that the rate fits the port's 16-bit field.
    if (parm.bAlignCurrent != 0 || parm.CurrentBitRate < kMinRate || aboveMax) {
        return kInvalidParameter;
    }
    port.rate = parm.CurrentBitRate;
    port.fraction = parm.FractCurrentBitRate;
    return kOk;
}

std::uint32_t Model::handle(On<fn::kExtGetBitRate>, SimPort& port, QryExBitRate& out) {
    out.CurrentBitRate = port.rate;
    out.FractCurrentBitRate = port.fraction;
    out.MinimumBitRate = kMinRate;
    out.MaxBitRate = kMaxRate;
    return kOk;
}

std::uint32_t Model::handle(On<fn::kSetLineCtrl>, SimPort& port, const LineSettings& parm) {
    if (!lineAcceptable(parm)) {
        return kInvalidParameter;
    }
    port.line = parm;
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetLineCtrl>, SimPort& port, LineControl& out) {
    // Break is kept apart from the line settings, so setting the line does not end a break; the
    // two are joined only in this answer.
    out = LineControl{port.line.bDataBits, port.line.bParity, port.line.bStopBits,
                      static_cast<std::uint8_t>(port.breakOn ? 1 : 0)};
    return kOk;
}

// ---- Transmitter and break ----------------------------------------------------------------

std::uint32_t Model::handle(On<fn::kTransmitImmediate>, SimPort& port,
                            const TransmitImmediate& parm) {
    // Success means queued, not sent. If the transmitter is held, the byte waits in order behind
    // earlier ones until a later pump finds it free.
    port.immediate.push_back(parm.bChar);
    pump(port);
    return kOk;
}

std::uint32_t Model::handle(On<fn::kStopTransmit>, SimPort& port) {
    // This is the flag that a received XOFF sets, so with automatic transmit flow control an XON
    // from the far end also lifts it. Nothing is pumped, since this can only hold bytes back.
    port.xoffReceived = true;
    return kOk;
}

std::uint32_t Model::handle(On<fn::kStartTransmit>, SimPort& port) {
    port.xoffReceived = false;
    // Clearing the flag may not be enough: a break or a low handshake input still holds the
    // waiting bytes.
    pump(port);
    return kOk;
}

std::uint32_t Model::handle(On<fn::kSetBreakOn>, SimPort& port, ComError& out) {
    // Only the start of a break reaches the far end; repeating the request adds no second event or
    // replacement character.
    if (!port.breakOn) {
        port.breakOn = true;
        if (SimPort* far = farEnd(port)) {
            far->events |= com_event::kBreak;
            if ((far->dcb.fbFlowReplace & flow::kBreakReplacement) != 0) {
                enqueue(*far, far->dcb.bBreakReplacementChar);
            }
        }
    }
    // Read last, because with a loopback plug the far end is this port, and a replacement
    // character that meets a full receive queue has just set the overrun bit.
    out = ComError{port.errors};
    return kOk;
}

std::uint32_t Model::handle(On<fn::kSetBreakOff>, SimPort& port, ComError& out) {
    port.breakOn = false;
    // Bytes held by the break go out now. They must go before the error word is read, since on a
    // loopback they can add errors to this same port.
    pump(port);
    out = ComError{port.errors};
    return kOk;
}

// ---- Modem signals ------------------------------------------------------------------------

std::uint32_t Model::handle(On<fn::kSetModemCtrl>, SimPort& port, const ModemStatus& parm,
                            ComError& out) {
    const auto raise = static_cast<std::uint8_t>(parm.fbModemOn & modem_out::kSignals);
    // The off mask works inverted: a set bit keeps the signal and a clear bit drops it. Bits
    // outside kSignals are ignored in both masks.
    const auto keep = static_cast<std::uint8_t>(parm.fbModemOff & modem_out::kSignals);
    if ((raise & ~keep) != 0) {
        return kInvalidParameter; // the same signal raised and dropped
    }
    // For example, with raise empty and only kDtr in keep, DTR stays as it was and RTS goes low.
    // With kRts in both masks, RTS goes high whatever it was.
    const auto next = [&](bool now, std::uint8_t bit) {
        return (raise & bit) != 0 || (now && (keep & bit) != 0);
    };
    setOutputs(port, next(port.dtr, modem_out::kDtr), next(port.rts, modem_out::kRts));
    out = ComError{port.errors}; // as 45h and 4Bh: read, not cleared
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetModemOutput>, SimPort& port, ModemOutput& out) {
    out = ModemOutput{modemOutput(port)};
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetModemInput>, SimPort& port, ModemInput& out) {
    // Worked out from the far end's outputs at each call, so a replaced or unplugged port reads 0.
    out = ModemInput{modemInput(port)};
    return kOk;
}

// ---- Status, queues, error and event words ------------------------------------------------

std::uint32_t Model::handle(On<fn::kGetComStatus>, SimPort& port, ComStatus& out) {
    out = ComStatus{comStatus(port)};
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetTransmitStatus>, SimPort& port, TransmitStatus& out) {
    out.fbTransmitStatus =
        static_cast<std::uint8_t>(port.immediate.empty() ? 0 : tx_status::kImmediateWaiting);
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetInQueue>, SimPort& port, RxQueue& out) {
    // enqueue refuses bytes beyond 1024, so the size always fits in 16 bits.
    out = RxQueue{static_cast<std::uint16_t>(port.receive.size()), kQueueSize};
    return kOk;
}

// Bytes are only ever sent immediately, past the transmit queue, so it stays empty.
std::uint32_t Model::handle(On<fn::kGetOutQueue>, SimPort&, RxQueue& out) {
    out = RxQueue{0, kQueueSize};
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetComError>, SimPort& port, ComError& out) {
    out = ComError{port.errors};
    // This read clears the word; the break and modem handlers return it without clearing. The
    // answer has to be copied out first.
    port.errors = 0;
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetComEvent>, SimPort& port, ComEvent& out) {
    out = ComEvent{port.events};
    // Events gather until this read, so several of one kind since the last read show as a single
    // bit.
    port.events = 0;
    return kOk;
}

// ---- Device control block and enhanced mode -----------------------------------------------

std::uint32_t Model::handle(On<fn::kSetDcbInfo>, SimPort& port, const DcbPacket& parm) {
    const DcbInfo& d = parm.dcb;
    // Checked before anything is stored: a DTR mode with all its mask bits set and a read mode of
    // zero are both refused.
    if ((d.fbCtlHndShake & hndshake::kDtrModeMask) == hndshake::kDtrModeMask ||
        (d.fbTimeout & timeout::kReadModeMask) == 0) {
        return kInvalidParameter;
    }
    // The old modes must be saved before the block is overwritten, or no change could be detected.
    const std::uint8_t oldDtrMode = port.dcb.fbCtlHndShake & hndshake::kDtrModeMask;
    const std::uint8_t oldRtsMode = port.dcb.fbFlowReplace & flow::kRtsModeMask;
    port.dcb = d;
    // A packet without the filler leaves the stored one, which kGetDcbInfo goes on returning.
    if (parm.filler) {
        port.dcbFiller = *parm.filler;
    }
    // A changed control mode takes the line at once; an unchanged one leaves what 46h set.
    const bool modesChanged = oldDtrMode != (d.fbCtlHndShake & hndshake::kDtrModeMask) ||
                              oldRtsMode != (d.fbFlowReplace & flow::kRtsModeMask);
    // A closed port keeps its outputs low; open applies the stored modes when the first session
    // begins.
    if (port.sessions > 0 && modesChanged) {
        applyControlModes(port);
    }
    // setOutputs pumps only the far end, and only when a signal changes. A byte waiting for CTS
    // would stay stuck here after kCtsOutput is switched off.
    pump(port); // the output handshake may have changed
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetDcbInfo>, SimPort& port, DcbPacket& out) {
    out = DcbPacket{port.dcb, port.dcbFiller};
    return kOk;
}

std::uint32_t Model::handle(On<fn::kSetEnhancedMode>, SimPort& port,
                            const EnhancedModeParams& parm) {
    const bool on = (parm.EnhancedFlags & enhanced::kEnabled) != 0;
    const auto rx = static_cast<std::uint8_t>((parm.EnhancedFlags & enhanced::kDmaRxMask) >>
                                              enhanced::kDmaRxShift);
    const auto tx = static_cast<std::uint8_t>((parm.EnhancedFlags & enhanced::kDmaTxMask) >>
                                              enhanced::kDmaTxShift);
    // Mode 3 is refused for either direction, and a nonzero DMA mode needs kEnabled: receive mode
    // 1 with that bit clear fails and leaves the earlier settings in place.
    if (rx == 3 || tx == 3 || (!on && (rx != 0 || tx != 0))) {
        return kInvalidParameter;
    }
    port.enhancedOn = on;
    port.dmaRx = rx;
    port.dmaTx = tx;
    port.enhancedFiller = parm.abFiller;
    port.enhancedReserved = parm.Reserved;
    return kOk;
}

std::uint32_t Model::handle(On<fn::kGetEnhancedMode>, SimPort& port, EnhancedModeParams& out) {
    // The flags are rebuilt from the stored fields rather than echoed, so kSupported is set even
    // if the caller never sent it. With enhanced mode on, receive mode 1 and transmit mode 0, only
    // the receive side is marked active.
    std::uint8_t flags = enhanced::kSupported;
    if (port.enhancedOn) {
        flags |= enhanced::kEnabled;
    }
    flags |= static_cast<std::uint8_t>(port.dmaRx << enhanced::kDmaRxShift);
    flags |= static_cast<std::uint8_t>(port.dmaTx << enhanced::kDmaTxShift);
    if (port.enhancedOn && port.dmaRx != 0) {
        flags |= enhanced::kDmaRxActive;
    }
    if (port.enhancedOn && port.dmaTx != 0) {
        flags |= enhanced::kDmaTxActive;
    }
    out = EnhancedModeParams{flags, port.enhancedFiller, port.enhancedReserved};
    return kOk;
}

} // namespace qpm::serial::sim
