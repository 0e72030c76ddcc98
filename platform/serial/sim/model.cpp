// The cables and the line: control signals, the transmitter and the receiver of each port.
#include "serial/sim/model.h"

namespace qpm::serial::sim {

std::shared_ptr<SimPort> Model::install(int n, const Options& options) {
    auto port = std::make_shared<SimPort>();
    port->n = n;
    port->options = options;
    ports_[static_cast<std::size_t>(n - 1)] = port;
    return port;
}

SimPort* Model::farEnd(const SimPort& port) const {
    const auto* installed = ports_[static_cast<std::size_t>(port.n - 1)].get();
    if (installed != &port) {
        return nullptr; // replaced: no longer on the bench
    }
    switch (port.options.wiring) {
    case Options::Wiring::kLoop:
        return ports_[static_cast<std::size_t>(port.n - 1)].get();
    case Options::Wiring::kPeer: {
        if (port.options.peer < 1 || port.options.peer > 4) {
            return nullptr;
        }
        SimPort* peer = ports_[static_cast<std::size_t>(port.options.peer - 1)].get();
        const bool mutual = peer != nullptr && peer->options.wiring == Options::Wiring::kPeer &&
                            peer->options.peer == port.n;
        return mutual ? peer : nullptr;
    }
    case Options::Wiring::kUnplugged:
        break;
    }
    return nullptr;
}

// Null-modem and loopback alike: the far end's RTS is my CTS, its DTR my DSR and DCD.
std::uint8_t Model::modemInput(const SimPort& port) const {
    const SimPort* far = farEnd(port);
    if (far == nullptr) {
        return 0;
    }
    std::uint8_t in = 0;
    if (far->rts) {
        in |= modem_in::kCts;
    }
    if (far->dtr) {
        in |= modem_in::kDsr | modem_in::kDcd;
    }
    return in;
}

std::uint8_t Model::modemOutput(const SimPort& port) const {
    return static_cast<std::uint8_t>((port.dtr ? modem_out::kDtr : 0) |
                                     (port.rts ? modem_out::kRts : 0));
}

std::uint8_t Model::comStatus(const SimPort& port) const {
    const std::uint8_t in = modemInput(port);
    const std::uint8_t hs = port.dcb.fbCtlHndShake;
    std::uint8_t status = 0;
    if ((hs & hndshake::kCtsOutput) != 0 && (in & modem_in::kCts) == 0) {
        status |= com_status::kTxWaitCts;
    }
    if ((hs & hndshake::kDsrOutput) != 0 && (in & modem_in::kDsr) == 0) {
        status |= com_status::kTxWaitDsr;
    }
    if ((hs & hndshake::kDcdOutput) != 0 && (in & modem_in::kDcd) == 0) {
        status |= com_status::kTxWaitDcd;
    }
    if (port.xoffReceived) {
        status |= com_status::kTxWaitXoffReceived;
    }
    if (port.breakOn) {
        status |= com_status::kTxWaitBreak;
    }
    if (!port.immediate.empty()) {
        status |= com_status::kImmediateWaiting;
    }
    if (port.xoffSent && (port.dcb.fbFlowReplace & flow::kFullDuplex) == 0) {
        status |= com_status::kTxWaitXoffSent;
    }
    if ((hs & hndshake::kDsrInputSensitivity) != 0 && (in & modem_in::kDsr) == 0) {
        status |= com_status::kRxWaitDsr;
    }
    return status;
}

bool Model::transmitterHeld(const SimPort& port) const {
    constexpr std::uint8_t kTxWaits = com_status::kTxWaitCts | com_status::kTxWaitDsr |
                                      com_status::kTxWaitDcd | com_status::kTxWaitXoffReceived |
                                      com_status::kTxWaitBreak;
    return (comStatus(port) & kTxWaits) != 0;
}

void Model::setOutputs(SimPort& port, bool dtr, bool rts) {
    const bool dtrChanged = port.dtr != dtr;
    const bool rtsChanged = port.rts != rts;
    port.dtr = dtr;
    port.rts = rts;
    SimPort* far = farEnd(port);
    if (far == nullptr || (!dtrChanged && !rtsChanged)) {
        return;
    }
    if (rtsChanged) {
        far->events |= com_event::kCtsChanged;
    }
    if (dtrChanged) {
        far->events |= com_event::kDsrChanged | com_event::kDcdChanged;
    }
    pump(*far); // its output handshake may now let it send
}

// The outputs an open port shows as its DCB's control modes say: enabled and input handshaking
// raise the signal (the receive queue is never drained here, so handshaking never has reason to
// drop it before it overruns); disabled and toggle-on-transmit leave it low, since a simulated
// byte takes no time on the line.
void Model::applyControlModes(SimPort& port) {
    const std::uint8_t dtrMode = port.dcb.fbCtlHndShake & hndshake::kDtrModeMask;
    const std::uint8_t rtsMode = port.dcb.fbFlowReplace & flow::kRtsModeMask;
    setOutputs(port, dtrMode == hndshake::kDtrOn || dtrMode == hndshake::kDtrInputHandshake,
               rtsMode == flow::kRtsOn || rtsMode == flow::kRtsInputHandshake);
}

void Model::open(SimPort& port) {
    if (port.sessions++ == 0) {
        applyControlModes(port);
    }
}

void Model::close(SimPort& port) {
    if (port.sessions > 0 && --port.sessions == 0) {
        setOutputs(port, false, false);
    }
}

// Without kept time the transmitter sends what waits at once, 44h bytes first; with it the
// line takes the bytes at its own pace (advance()).
void Model::pump(SimPort& port) {
    if (port.options.timed) {
        return;
    }
    while ((!port.immediate.empty() || !port.transmit.empty()) && !transmitterHeld(port)) {
        std::deque<std::uint8_t>& from = port.immediate.empty() ? port.transmit : port.immediate;
        const std::uint8_t byte = from.front();
        from.pop_front();
        if (port.immediate.empty() && port.transmit.empty()) {
            port.events |= com_event::kLastCharSent;
        }
        if (SimPort* far = farEnd(port)) {
            deliver(port, *far, byte);
        }
    }
}

// The receiver samples with its own settings: a frame of another rate, length or stop bits is a
// framing error, the same frame with another parity a parity error.
bool Model::ignoresInput(const SimPort& to) const {
    return (to.dcb.fbCtlHndShake & hndshake::kDsrInputSensitivity) != 0 &&
           (modemInput(to) & modem_in::kDsr) == 0; // ignored while DSR is low
}

void Model::deliver(const SimPort& from, SimPort& to, std::uint8_t byte) {
    if (ignoresInput(to)) {
        return;
    }
    std::uint16_t error = 0;
    if (from.rate != to.rate || from.fraction != to.fraction ||
        from.line.bDataBits != to.line.bDataBits || from.line.bStopBits != to.line.bStopBits) {
        error = com_error::kFraming;
    } else if (from.line.bParity != to.line.bParity) {
        error = com_error::kParity;
    }
    const auto dataMask = [](std::uint8_t bits) {
        return static_cast<std::uint8_t>((1U << bits) - 1U);
    };
    byte &= dataMask(from.line.bDataBits);
    byte &= dataMask(to.line.bDataBits);
    if (error != 0) {
        takeDamaged(to, error, byte);
        return;
    }
    takeGood(to, byte);
}

// A character with a framing or parity error: counted, and queued (or its replacement).
void Model::takeDamaged(SimPort& to, std::uint16_t error, std::uint8_t byte) {
    to.errors |= error;
    to.events |= com_event::kLineError;
    if ((to.dcb.fbFlowReplace & flow::kErrorReplacement) != 0) {
        byte = to.dcb.bErrorReplacementChar;
    }
    enqueue(to, byte);
}

// A good character: the far end's XON or XOFF where automatic transmit flow control is on, a
// NUL stripped where asked, else queued.
void Model::takeGood(SimPort& to, std::uint8_t byte) {
    if ((to.dcb.fbFlowReplace & flow::kAutoTransmit) != 0) {
        if (byte == to.dcb.bXOFFChar) {
            to.xoffReceived = true;
            return;
        }
        if (byte == to.dcb.bXONChar) {
            to.xoffReceived = false;
            pump(to);
            return;
        }
    }
    if (byte == 0 && (to.dcb.fbFlowReplace & flow::kNullStripping) != 0) {
        return;
    }
    enqueue(to, byte);
}

void Model::enqueue(SimPort& to, std::uint8_t byte) {
    if (to.receive.size() >= kQueueSize) {
        to.errors |= com_error::kRxQueueOverrun; // the line-error event is for the hardware
        return;
    }
    to.receive.push_back(byte);
    to.events |= com_event::kCharReceived;
    askFlow(to);
}

} // namespace qpm::serial::sim
