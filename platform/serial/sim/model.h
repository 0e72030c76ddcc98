// The simulated hardware behind the bench: four UART-like ports, the cables between them, and
// what each category-1 function does to them.
#pragma once

#include "serial/packets.h"
#include "serial/sim/sim.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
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
    std::deque<std::uint8_t> receive;
    std::uint16_t errors = 0;
    std::uint16_t events = 0;
};

class Model {
  public:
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

  private:
    friend class SimSession; // its handlers drive the cables and the line

    bool transmitterHeld(const SimPort& port) const;
    void setOutputs(SimPort& port, bool dtr, bool rts);
    void applyControlModes(SimPort& port);
    void pump(SimPort& port);
    void deliver(const SimPort& from, SimPort& to, std::uint8_t byte);
    void enqueue(SimPort& to, std::uint8_t byte);

    std::array<std::shared_ptr<SimPort>, 4> ports_;
};

} // namespace qpm::serial::sim
