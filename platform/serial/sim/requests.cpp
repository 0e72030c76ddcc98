// What each category-1 function does to a simulated port. Every request reads its whole
// parameter packet before it writes the data packet (the two may share storage), and a refused
// request changes nothing and writes nothing.
#include "serial/sim/model.h"

namespace qpm::serial::sim {

namespace {

using Parm = std::span<const std::uint8_t>;
using Data = std::span<std::uint8_t>;
using Handler = std::uint32_t (Model::*)(SimPort&, Parm, Data);

struct Route {
    std::uint8_t function;
    Handler handler;
};

constexpr Route kRoutes[] = {
    {fn::kSetBitRate, &Model::setBitRate},
    {fn::kSetLineCtrl, &Model::setLineCtrl},
    {fn::kExtSetBitRate, &Model::extSetBitRate},
    {fn::kTransmitImmediate, &Model::transmitImmediate},
    {fn::kSetBreakOff, &Model::setBreakOff},
    {fn::kSetModemCtrl, &Model::setModemCtrl},
    {fn::kStopTransmit, &Model::stopTransmit},
    {fn::kStartTransmit, &Model::startTransmit},
    {fn::kSetBreakOn, &Model::setBreakOn},
    {fn::kSetDcbInfo, &Model::setDcbInfo},
    {fn::kSetEnhancedMode, &Model::setEnhancedMode},
    {fn::kGetBitRate, &Model::getBitRate},
    {fn::kGetLineCtrl, &Model::getLineCtrl},
    {fn::kExtGetBitRate, &Model::extGetBitRate},
    {fn::kGetComStatus, &Model::getComStatus},
    {fn::kGetTransmitStatus, &Model::getTransmitStatus},
    {fn::kGetModemOutput, &Model::getModemOutput},
    {fn::kGetModemInput, &Model::getModemInput},
    {fn::kGetInQueue, &Model::getInQueue},
    {fn::kGetOutQueue, &Model::getOutQueue},
    {fn::kGetComError, &Model::getComError},
    {fn::kGetComEvent, &Model::getComEvent},
    {fn::kGetDcbInfo, &Model::getDcbInfo},
    {fn::kGetEnhancedMode, &Model::getEnhancedMode},
};

template <class T> std::uint32_t answer(const T& packet, Data data) {
    encodePrefix(packet, data);
    return kOk;
}

bool lineAcceptable(const LineSettings& s) {
    if (s.bDataBits < 5 || s.bDataBits > 8 || s.bParity > parity::kSpace ||
        s.bStopBits > stop_bits::kTwo) {
        return false;
    }
    if (s.bDataBits == 5 && s.bStopBits == stop_bits::kTwo) {
        return false;
    }
    return !(s.bDataBits > 5 && s.bStopBits == stop_bits::kOneAndHalf);
}

} // namespace

std::uint32_t Model::request(SimPort& port, std::uint8_t function, Parm parm, Data data) {
    for (const FailRule& rule : port.options.fails) {
        if (rule.function == function) {
            return rule.rc;
        }
    }
    const FunctionLayout* layout = layoutOf(function);
    if (layout == nullptr) {
        return kBadCommand;
    }
    if (parm.size() < layout->parmMin || data.size() < layout->dataMin) {
        return kInvalidParameter;
    }
    for (const Route& route : kRoutes) {
        if (route.function == function) {
            return (this->*route.handler)(port, parm, data);
        }
    }
    return kBadCommand;
}

// ---- Bit rate and line --------------------------------------------------------------------

std::uint32_t Model::setBitRate(SimPort& port, Parm parm, Data) {
    const auto p = decode<BitRate>(parm);
    if (p->usBitRate < kMinRate || p->usBitRate > kMaxRate) {
        return kInvalidParameter;
    }
    port.rate = p->usBitRate;
    port.fraction = 0;
    return kOk;
}

std::uint32_t Model::getBitRate(SimPort& port, Parm, Data data) {
    return answer(BitRate{port.rate}, data);
}

// The fraction counts 256ths of a bit per second: 57600 with any fraction is above the maximum.
std::uint32_t Model::extSetBitRate(SimPort& port, Parm parm, Data) {
    const auto p = decode<ExtBitRate>(parm);
    const bool aboveMax =
        p->CurrentBitRate > kMaxRate || (p->CurrentBitRate == kMaxRate && p->FractCurrentBitRate);
    if (p->bAlignCurrent != 0 || p->CurrentBitRate < kMinRate || aboveMax) {
        return kInvalidParameter;
    }
    port.rate = p->CurrentBitRate;
    port.fraction = p->FractCurrentBitRate;
    return kOk;
}

std::uint32_t Model::extGetBitRate(SimPort& port, Parm, Data data) {
    QryExBitRate q{};
    q.CurrentBitRate = port.rate;
    q.FractCurrentBitRate = port.fraction;
    q.MinimumBitRate = kMinRate;
    q.MaxBitRate = kMaxRate;
    return answer(q, data);
}

std::uint32_t Model::setLineCtrl(SimPort& port, Parm parm, Data) {
    const auto p = decode<LineSettings>(parm);
    if (!lineAcceptable(*p)) {
        return kInvalidParameter;
    }
    port.line = *p;
    return kOk;
}

std::uint32_t Model::getLineCtrl(SimPort& port, Parm, Data data) {
    const LineControl lc{port.line.bDataBits, port.line.bParity, port.line.bStopBits,
                         static_cast<std::uint8_t>(port.breakOn ? 1 : 0)};
    return answer(lc, data);
}

// ---- Transmitter and break ----------------------------------------------------------------

std::uint32_t Model::transmitImmediate(SimPort& port, Parm parm, Data) {
    port.immediate.push_back(decode<TransmitImmediate>(parm)->bChar);
    pump(port);
    return kOk;
}

std::uint32_t Model::stopTransmit(SimPort& port, Parm, Data) {
    port.xoffReceived = true;
    return kOk;
}

std::uint32_t Model::startTransmit(SimPort& port, Parm, Data) {
    port.xoffReceived = false;
    pump(port);
    return kOk;
}

std::uint32_t Model::setBreakOn(SimPort& port, Parm, Data data) {
    if (!port.breakOn) {
        port.breakOn = true;
        if (SimPort* far = farEnd(port)) {
            far->events |= com_event::kBreak;
            if ((far->dcb.fbFlowReplace & flow::kBreakReplacement) != 0) {
                enqueue(*far, far->dcb.bBreakReplacementChar);
            }
        }
    }
    return answer(ComError{port.errors}, data);
}

std::uint32_t Model::setBreakOff(SimPort& port, Parm, Data data) {
    port.breakOn = false;
    pump(port);
    return answer(ComError{port.errors}, data);
}

// ---- Modem signals ------------------------------------------------------------------------

std::uint32_t Model::setModemCtrl(SimPort& port, Parm parm, Data data) {
    const auto p = decode<ModemStatus>(parm);
    const auto raise = static_cast<std::uint8_t>(p->fbModemOn & modem_out::kSignals);
    const auto keep = static_cast<std::uint8_t>(p->fbModemOff & modem_out::kSignals);
    if ((raise & ~keep) != 0) {
        return kInvalidParameter; // the same signal raised and dropped
    }
    const auto next = [&](bool now, std::uint8_t bit) {
        return (raise & bit) != 0 || (now && (keep & bit) != 0);
    };
    setOutputs(port, next(port.dtr, modem_out::kDtr), next(port.rts, modem_out::kRts));
    return answer(ComError{port.errors}, data); // as 45h and 4Bh: read, not cleared
}

std::uint32_t Model::getModemOutput(SimPort& port, Parm, Data data) {
    return answer(ModemOutput{modemOutput(port)}, data);
}

std::uint32_t Model::getModemInput(SimPort& port, Parm, Data data) {
    return answer(ModemInput{modemInput(port)}, data);
}

// ---- Status, queues, error and event words ------------------------------------------------

std::uint32_t Model::getComStatus(SimPort& port, Parm, Data data) {
    return answer(ComStatus{comStatus(port)}, data);
}

std::uint32_t Model::getTransmitStatus(SimPort& port, Parm, Data data) {
    const auto status =
        static_cast<std::uint8_t>(port.immediate.empty() ? 0 : tx_status::kImmediateWaiting);
    return answer(TransmitStatus{status}, data);
}

std::uint32_t Model::getInQueue(SimPort& port, Parm, Data data) {
    return answer(RxQueue{static_cast<std::uint16_t>(port.receive.size()), kQueueSize}, data);
}

// Bytes are only ever sent immediately, past the transmit queue, so it stays empty.
std::uint32_t Model::getOutQueue(SimPort&, Parm, Data data) {
    return answer(RxQueue{0, kQueueSize}, data);
}

std::uint32_t Model::getComError(SimPort& port, Parm, Data data) {
    const std::uint16_t errors = port.errors;
    port.errors = 0;
    return answer(ComError{errors}, data);
}

std::uint32_t Model::getComEvent(SimPort& port, Parm, Data data) {
    const std::uint16_t events = port.events;
    port.events = 0;
    return answer(ComEvent{events}, data);
}

// ---- Device control block and enhanced mode -----------------------------------------------

std::uint32_t Model::setDcbInfo(SimPort& port, Parm parm, Data) {
    const auto p = decode<DcbInfo>(parm);
    if ((p->fbCtlHndShake & hndshake::kDtrModeMask) == hndshake::kDtrModeMask ||
        (p->fbTimeout & timeout::kReadModeMask) == 0) {
        return kInvalidParameter;
    }
    const std::uint8_t oldDtrMode = port.dcb.fbCtlHndShake & hndshake::kDtrModeMask;
    const std::uint8_t oldRtsMode = port.dcb.fbFlowReplace & flow::kRtsModeMask;
    port.dcb = *p;
    if (parm.size() >= DcbInfo::kStorageSize) {
        port.dcbFiller = parm[DcbInfo::kSize];
    }
    // A changed control mode takes the line at once; an unchanged one leaves what 46h set.
    const bool modesChanged = oldDtrMode != (p->fbCtlHndShake & hndshake::kDtrModeMask) ||
                              oldRtsMode != (p->fbFlowReplace & flow::kRtsModeMask);
    if (port.sessions > 0 && modesChanged) {
        applyControlModes(port);
    }
    pump(port); // the output handshake may have changed
    return kOk;
}

std::uint32_t Model::getDcbInfo(SimPort& port, Parm, Data data) {
    encode(port.dcb, data);
    if (data.size() >= DcbInfo::kStorageSize) {
        data[DcbInfo::kSize] = port.dcbFiller;
    }
    return kOk;
}

std::uint32_t Model::setEnhancedMode(SimPort& port, Parm parm, Data) {
    const auto p = decode<EnhancedModeParams>(parm);
    const bool on = (p->EnhancedFlags & enhanced::kEnabled) != 0;
    const auto rx = static_cast<std::uint8_t>((p->EnhancedFlags & enhanced::kDmaRxMask) >>
                                              enhanced::kDmaRxShift);
    const auto tx = static_cast<std::uint8_t>((p->EnhancedFlags & enhanced::kDmaTxMask) >>
                                              enhanced::kDmaTxShift);
    if (rx == 3 || tx == 3 || (!on && (rx != 0 || tx != 0))) {
        return kInvalidParameter;
    }
    port.enhancedOn = on;
    port.dmaRx = rx;
    port.dmaTx = tx;
    port.enhancedFiller = p->abFiller;
    port.enhancedReserved = p->Reserved;
    return kOk;
}

std::uint32_t Model::getEnhancedMode(SimPort& port, Parm, Data data) {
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
    return answer(EnhancedModeParams{flags, port.enhancedFiller, port.enhancedReserved}, data);
}

} // namespace qpm::serial::sim
