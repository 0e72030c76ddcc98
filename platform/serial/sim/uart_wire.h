// The line between two simulated UARTs, bit by bit: what a transmitter puts on the wire at its
// own bit times, and what a receiver sampling at its own bit times makes of it.
//
// The wire is a list of level changes in virtual time (nanoseconds); it idles at mark (high). A
// receiver at the sender's rate and framing gets every character back whole; one at another rate
// or framing gets what a real UART would: other bytes, framing and parity errors, and a line held
// at space for a whole frame as a break.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace qpm::serial::sim {

using Nanos = std::int64_t;

// The shape of one character on the wire.
struct Framing {
    double rate = 9600.0;          // bits per second
    std::uint8_t dataBits = 8;     // 5..8
    std::uint8_t parity = 0;       // parity::kNone, kOdd, kEven, kMark, kSpace
    std::uint8_t stopHalfBits = 2; // 2, 3 or 4: one, one and a half or two stop bits

    double bitNanos() const { return 1e9 / rate; }
    // Start bit, data bits, parity bit and stop bits, in bit times.
    double bitsPerCharacter() const;
    Nanos characterNanos() const;
};

// The framing of a port's 42h settings (stop_bits::kOne, kOneAndHalf, kTwo).
Framing framingOf(double rate, std::uint8_t dataBits, std::uint8_t parity, std::uint8_t stopBits);

class Wire {
  public:
    // Puts one character on the wire from `start` and returns when its last stop bit ends. A
    // character may not start before the previous one ended.
    Nanos sendCharacter(Nanos start, std::uint8_t byte, const Framing& framing);
    // Holds the wire at space from `start` to `end` (a break), then returns it to mark.
    void sendBreak(Nanos start, Nanos end);
    // A break of a length not yet known: the wire at space from `start`, back at mark from `end`.
    void holdSpace(Nanos start) { setLevel(start, false); }
    void release(Nanos end) { setLevel(end, true); }

    // The level at time `t`: true for mark.
    bool levelAt(Nanos t) const;
    // The first change from mark to space at or after `from`, if the wire has one yet.
    std::optional<Nanos> fallingEdgeFrom(Nanos from) const;
    // Forgets the changes before `t`, which no receiver will sample again.
    void forgetBefore(Nanos t);

  private:
    void setLevel(Nanos t, bool mark);

    struct Change {
        Nanos at;
        bool mark;
    };
    std::deque<Change> changes_; // in time order; the wire is at mark before the first
};

// One character as a receiver made it out.
struct Received {
    std::uint8_t byte = 0;
    bool framingError = false; // the first stop bit was sampled at space
    bool parityError = false;
    bool isBreak = false; // the whole frame, stop bit included, at space
    Nanos at = 0;         // when the receiver sampled its stop bit
};

class Receiver {
  public:
    explicit Receiver(Framing framing) : framing_(framing) {}
    void setFraming(const Framing& framing) { framing_ = framing; }
    const Framing& framing() const { return framing_; }

    // Samples the wire up to `now` and appends every character whose frame ended by then.
    void receive(Wire& wire, Nanos now, std::vector<Received>& out);
    // When the frame now on its way will have been sampled whole, if one has begun.
    std::optional<Nanos> nextFrameEnd(const Wire& wire) const;

  private:
    Framing framing_;
    Nanos huntFrom_ = 0; // where the search for the next start bit resumes
};

} // namespace qpm::serial::sim
