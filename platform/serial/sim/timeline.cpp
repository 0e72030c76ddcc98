// Kept time: the simulated lines bit by bit, for ports made with Options::timed. Each character
// takes its bit time on the wire, the far end samples it at its own settings, the receive queue
// fills at that pace and asks for flow control as it nears full, and CTS, DSR, DCD and XOFF hold
// the transmitter between two characters.
#include "serial/packet_bits.h"
#include "serial/sim/model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace qpm::serial::sim {

namespace {

// The receive queue asks the far end to stop at three quarters full and to go on at a quarter.
constexpr std::size_t kHighWater = kQueueSize * 3 / 4;
constexpr std::size_t kLowWater = kQueueSize / 4;

bool flowPending(const SimPort& port) {
    return port.sendXoff || port.sendXon;
}

} // namespace

BenchClock steadyBenchClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

Framing SimPort::framing() const {
    return framingOf(rate + fraction / 256.0, line.bDataBits, line.bParity, line.bStopBits);
}

// The port whose transmitter drives this port's receive line.
SimPort* Model::senderTo(const SimPort& port) const {
    return farEnd(port);
}

// Something to send that the line may take now: XON and XOFF of the receive queue go even past
// a held transmitter, but nothing goes during a break.
bool Model::hasWork(const SimPort& port) const {
    if (port.breakOnWire) {
        return false;
    }
    return flowPending(port) ||
           ((!port.immediate.empty() || !port.transmit.empty()) && !transmitterHeld(port));
}

void Model::sendOneTimed(SimPort& port, Nanos at) {
    std::uint8_t byte = 0;
    if (port.sendXoff) {
        byte = port.dcb.bXOFFChar;
        port.sendXoff = false;
        port.xoffSent = true;
    } else if (port.sendXon) {
        byte = port.dcb.bXONChar;
        port.sendXon = false;
        port.xoffSent = false;
    } else {
        std::deque<std::uint8_t>& from = port.immediate.empty() ? port.transmit : port.immediate;
        byte = from.front();
        from.pop_front();
        if (port.immediate.empty() && port.transmit.empty()) {
            port.events |= com_event::kLastCharSent;
        }
    }
    port.txFreeAt = port.wire.sendCharacter(at, byte, port.framing());
    if (farEnd(port) == nullptr) {
        port.wire.forgetBefore(port.txFreeAt); // no receiver on an unplugged line
    }
}

void Model::receiveTimed(SimPort& port, Nanos upTo) {
    SimPort* sender = senderTo(port);
    if (sender == nullptr || !sender->options.timed) {
        return;
    }
    port.receiver.setFraming(port.framing());
    std::vector<Received> got;
    port.receiver.receive(sender->wire, upTo, got);
    for (const Received& r : got) {
        takeReceived(port, r);
    }
}

// A character as the receiver made it out: a break, a damaged character, or a good one, which
// may be the far end's XON or XOFF.
void Model::takeReceived(SimPort& to, const Received& r) {
    if (ignoresInput(to)) {
        return;
    }
    if (r.isBreak) {
        to.events |= com_event::kBreak;
        if ((to.dcb.fbFlowReplace & flow::kBreakReplacement) != 0) {
            enqueue(to, to.dcb.bBreakReplacementChar);
        }
    } else if (r.framingError || r.parityError) {
        takeDamaged(to, r.framingError ? com_error::kFraming : com_error::kParity, r.byte);
    } else {
        takeGood(to, r.byte);
    }
}

// The receive queue's flow control: XOFF and a dropped input handshake line as it nears full,
// XON and the line raised again once the reader has drained it.
void Model::askFlow(SimPort& port) {
    if (!port.options.timed) {
        return;
    }
    const bool autoReceive = (port.dcb.fbFlowReplace & flow::kAutoReceive) != 0;
    const bool rtsHandshake =
        (port.dcb.fbFlowReplace & flow::kRtsModeMask) == flow::kRtsInputHandshake;
    const bool dtrHandshake =
        (port.dcb.fbCtlHndShake & hndshake::kDtrModeMask) == hndshake::kDtrInputHandshake;
    const std::size_t level = port.receive.size();
    if (level >= kHighWater) {
        if (autoReceive && !port.xoffSent && !port.sendXoff) {
            port.sendXoff = true;
            port.sendXon = false;
        }
        if (!port.heldByQueue && (rtsHandshake || dtrHandshake)) {
            port.heldByQueue = true;
            setOutputs(port, dtrHandshake ? false : port.dtr, rtsHandshake ? false : port.rts);
        }
    } else if (level <= kLowWater) {
        if (autoReceive && port.sendXoff) {
            port.sendXoff = false; // never sent: nothing to take back
        } else if (autoReceive && port.xoffSent && !port.sendXon) {
            port.sendXon = true;
        }
        if (port.heldByQueue) {
            port.heldByQueue = false;
            setOutputs(port, dtrHandshake ? true : port.dtr, rtsHandshake ? true : port.rts);
        }
    }
}

void Model::advance() {
    const bool anyTimed = std::any_of(ports_.begin(), ports_.end(), [](const auto& p) {
        return p != nullptr && p->options.timed;
    });
    if (!anyTimed) {
        return;
    }
    Nanos now = clock_();
    if (!now_) {
        now_ = now;
    }
    now = std::max(now, *now_); // the lines never run back
    Nanos t = *now_;
    constexpr Nanos kNever = std::numeric_limits<Nanos>::max();
    for (;;) {
        for (const auto& p : ports_) {
            if (p != nullptr) {
                receiveTimed(*p, t);
            }
        }
        for (const auto& p : ports_) {
            if (p != nullptr && p->options.timed && p->txFreeAt <= t && hasWork(*p)) {
                sendOneTimed(*p, t);
            }
        }
        Nanos next = kNever;
        for (const auto& p : ports_) {
            if (p == nullptr) {
                continue;
            }
            if (p->options.timed && hasWork(*p)) {
                next = std::min(next, p->txFreeAt);
            }
            const SimPort* sender = senderTo(*p);
            if (sender != nullptr && sender->options.timed) {
                if (const auto end = p->receiver.nextFrameEnd(sender->wire)) {
                    next = std::min(next, *end);
                }
            }
        }
        if (next == kNever || next > now) {
            break;
        }
        t = std::max(next, t + 1);
    }
    for (const auto& p : ports_) {
        if (p != nullptr) {
            receiveTimed(*p, now);
        }
    }
    now_ = now;
}

std::size_t Model::write(SimPort& port, std::span<const std::uint8_t> bytes) {
    const std::size_t room = kQueueSize - std::min(kQueueSize, port.transmit.size());
    const std::size_t n = std::min(room, bytes.size());
    port.transmit.insert(port.transmit.end(), bytes.begin(), bytes.begin() + static_cast<long>(n));
    pump(port);
    return n;
}

std::size_t Model::read(SimPort& port, std::span<std::uint8_t> into) {
    const std::size_t n = std::min(into.size(), port.receive.size());
    for (std::size_t i = 0; i < n; ++i) {
        into[i] = port.receive.front();
        port.receive.pop_front();
    }
    askFlow(port);
    return n;
}

void Model::breakOn(SimPort& port) {
    if (port.breakOn) {
        return;
    }
    port.breakOn = true;
    if (port.options.timed) {
        // The line goes to space at once, cutting short a character on its way.
        port.breakOnWire = true;
        port.wire.holdSpace(now_.value_or(0));
        return;
    }
    if (SimPort* far = farEnd(port)) {
        far->events |= com_event::kBreak;
        if ((far->dcb.fbFlowReplace & flow::kBreakReplacement) != 0) {
            enqueue(*far, far->dcb.bBreakReplacementChar);
        }
    }
}

void Model::breakOff(SimPort& port) {
    port.breakOn = false;
    if (port.breakOnWire) {
        const Nanos at = now_.value_or(0);
        port.breakOnWire = false;
        port.wire.release(at);
        // A bit time at mark after the break, so that the far end sees it end before the next
        // start bit.
        const auto markBit = static_cast<Nanos>(std::llround(port.framing().bitNanos()));
        port.txFreeAt = std::max(port.txFreeAt, at + markBit);
    }
    pump(port);
}

std::uint8_t Model::transmitStatus(const SimPort& port) const {
    std::uint8_t status = 0;
    if (!port.immediate.empty()) {
        status |= tx_status::kImmediateWaiting;
    }
    if (!port.transmit.empty()) {
        status |= tx_status::kTxQueueData;
    }
    if (port.options.timed && now_ && port.txFreeAt > *now_) {
        status |= tx_status::kTxBusy;
    }
    if (port.sendXoff) {
        status |= tx_status::kWaitToSendXoff;
    }
    if (port.sendXon) {
        status |= tx_status::kWaitToSendXon;
    }
    return status;
}

} // namespace qpm::serial::sim
