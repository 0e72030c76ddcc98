// The simulated hardware behind the bench: four UART-like ports, the cables between them, and
// what each category-1 function does to them.
#pragma once

#include "serial/packets.h"
#include "serial/sim/sim.h"
#include "serial/sim/uart_wire.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>

namespace qpm::serial::sim {

constexpr std::size_t kQueueSize = 1024;
constexpr std::uint16_t kMinRate = 10;
constexpr std::uint16_t kMaxRate = 57600;

// One port's state; it lives as long as the bench, across opens and closes.
struct SimPort {
    int n = 0;
    Options options;

    std::uint16_t rate = 9600;
    std::uint8_t fraction = 0;
    LineSettings line{8, parity::kNone, stop_bits::kOne};
    bool breakOn = false;
    DcbInfo dcb{6000, 6000, 0x01, 0x40, 0xD2, 0x00, 0x00, 0x11, 0x13};
    std::uint8_t dcbFiller = 0;
    bool enhancedOn = false;
    std::uint8_t dmaRx = 0;
    std::uint8_t dmaTx = 0;
    std::array<std::uint8_t, 3> enhancedFiller{};
    std::uint32_t enhancedReserved = 0;

    std::array<std::uint64_t, 256> calls{}; // requests of each function so far, for FailRule
    int sessions = 0;
    bool dtr = false;
    bool rts = false;
    bool xoffReceived = false;          // transmitter held as by XOFF (47h, or XOFF with auto flow)
    std::deque<std::uint8_t> immediate; // bytes of 44h waiting for the transmitter
    std::deque<std::uint8_t> transmit;  // written bytes waiting behind them
    std::deque<std::uint8_t> receive;
    std::uint16_t errors = 0;
    std::uint16_t events = 0;

    // Kept time (Options::timed): the line this port's transmitter drives, the receiver that
    // samples the far end's line, and the flow control the receive queue asks for.
    Wire wire;
    Receiver receiver{Framing{}};
    Nanos txFreeAt = 0;       // the transmitter is busy with a character until then
    bool breakOnWire = false; // the line is held at space
    bool sendXoff = false;    // the receive queue asks the far end to stop ...
    bool sendXon = false;     // ... or to go on
    bool xoffSent = false;    // the far end was told to stop and not yet to go on
    bool heldByQueue = false; // the input handshake dropped RTS or DTR for a full queue

    Framing framing() const;
};

// The steady clock of the machine, in nanoseconds.
BenchClock steadyBenchClock();

class Model {
  public:
    explicit Model(BenchClock clock) : clock_(std::move(clock)) {}

    // Puts a fresh port with power-on state at COMn, replacing any earlier one; sessions of the
    // earlier port keep it, detached from the cables.
    std::shared_ptr<SimPort> install(int n, const Options& options);

    void open(SimPort& port);
    void close(SimPort& port);

    // What the far end of the port's cable presents: the port itself with a loopback plug, its
    // peer when both ends name each other, none when unplugged.
    SimPort* farEnd(const SimPort& port) const;
    std::uint8_t modemInput(const SimPort& port) const;
    std::uint8_t modemOutput(const SimPort& port) const;
    std::uint8_t comStatus(const SimPort& port) const;
    std::uint8_t transmitStatus(const SimPort& port) const;

    // Brings every timed port's line up to the clock's time: characters sent and received in
    // the order they happen, with the flow control they cause. A no-op without timed ports.
    void advance();
    // The data path: queues what fits (44h bytes go ahead), gives what arrived.
    std::size_t write(SimPort& port, std::span<const std::uint8_t> bytes);
    std::size_t read(SimPort& port, std::span<std::uint8_t> into);
    void breakOn(SimPort& port);
    void breakOff(SimPort& port);

  private:
    friend class SimSession; // its handlers drive the cables and the line

    bool transmitterHeld(const SimPort& port) const;
    bool hasWork(const SimPort& port) const;
    void sendOneTimed(SimPort& port, Nanos at);
    void receiveTimed(SimPort& port, Nanos upTo);
    void takeReceived(SimPort& to, const Received& r);
    bool ignoresInput(const SimPort& to) const;
    void takeDamaged(SimPort& to, std::uint16_t error, std::uint8_t byte);
    void takeGood(SimPort& to, std::uint8_t byte);
    void askFlow(SimPort& port);
    SimPort* senderTo(const SimPort& port) const;
    void setOutputs(SimPort& port, bool dtr, bool rts);
    void applyControlModes(SimPort& port);
    void pump(SimPort& port);
    void deliver(const SimPort& from, SimPort& to, std::uint8_t byte);
    void enqueue(SimPort& to, std::uint8_t byte);

    std::array<std::shared_ptr<SimPort>, 4> ports_;
    BenchClock clock_;
    std::optional<Nanos> now_; // the time the lines have been brought up to
};

} // namespace qpm::serial::sim
