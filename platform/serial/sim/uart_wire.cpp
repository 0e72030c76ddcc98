/*
 * Models a serial line as a list of level changes in time, which a sender appends to and a
 * receiver samples. A character is written at the sender's framing and read at the receiver's own,
 * so ends that disagree produce wrong bytes, parity errors or framing errors. Changes must be
 * added in time order, because lookups use binary search. The receiver discards changes it has
 * passed, so a wire serves one receiver.
 */
#include "serial/sim/uart_wire.h"

#include "serial/packet_layouts.h"

#include <algorithm>
#include <cmath>

namespace qpm::serial::sim {

namespace {

bool hasParityBit(std::uint8_t parity) {
    return parity != parity::kNone;
}

// The parity bit a sender adds to `byte` (its data bits only), as mark (true) or space.
bool parityBit(std::uint8_t byte, std::uint8_t dataBits, std::uint8_t parity) {
    // Bits above the data bits do not count. For 0x07 with 8 data bits there are three ones, so
    // odd parity sends space and even parity sends mark.
    const auto mask = static_cast<unsigned>((1U << dataBits) - 1U);
    const bool oddOnes = (__builtin_popcount(byte & mask) % 2) == 1;
    switch (parity) {
    case parity::kOdd:
        return !oddOnes;
    case parity::kEven:
        return oddOnes;
    case parity::kMark:
        return true;
    default:
        return false;
    }
}

// Every instant is rounded from the character's start, so rounding errors do not add up from bit
// to bit.
Nanos at(Nanos start, double bits, const Framing& framing) {
    return start + static_cast<Nanos>(std::llround(bits * framing.bitNanos()));
}

} // namespace

double Framing::bitsPerCharacter() const {
    // The start bit is the leading 1.0. 8 data bits, no parity and 2 half stop bits make 10 bits;
    // 7 data bits, parity and 4 half bits make 11.
    return 1.0 + dataBits + (hasParityBit(parity) ? 1.0 : 0.0) + stopHalfBits / 2.0;
}

Nanos Framing::characterNanos() const {
    return static_cast<Nanos>(std::llround(bitsPerCharacter() * bitNanos()));
}

Framing framingOf(double rate, std::uint8_t dataBits, std::uint8_t parity, std::uint8_t stopBits) {
    Framing framing;
    framing.rate = rate;
    framing.dataBits = dataBits;
    framing.parity = parity;
    framing.stopHalfBits = stopBits == stop_bits::kTwo          ? 4
                           : stopBits == stop_bits::kOneAndHalf ? 3
                                                                : 2;
    return framing;
}

void Wire::setLevel(Nanos t, bool mark) {
    // An empty list means the line idles at mark. Only real changes are stored, so levels
    // alternate and each space entry is a falling edge.
    const bool current = changes_.empty() ? true : changes_.back().mark;
    if (current == mark) {
        return;
    }
    if (!changes_.empty() && changes_.back().at == t) {
        changes_.pop_back(); // a change back at the same instant undoes the last one
        return;
    }
    changes_.push_back({t, mark});
}

Nanos Wire::sendCharacter(Nanos start, std::uint8_t byte, const Framing& framing) {
    setLevel(start, false); // start bit
    double bit = 1.0;
    for (int i = 0; i < framing.dataBits; ++i, bit += 1.0) {
        setLevel(at(start, bit, framing), ((byte >> i) & 1U) != 0);
    }
    if (hasParityBit(framing.parity)) {
        setLevel(at(start, bit, framing), parityBit(byte, framing.dataBits, framing.parity));
        bit += 1.0;
    }
    setLevel(at(start, bit, framing), true); // stop bits, then idle
    // The end includes the stop bits, so the next character may start exactly here.
    return at(start, framing.bitsPerCharacter(), framing);
}

void Wire::sendBreak(Nanos start, Nanos end) {
    setLevel(start, false);
    // An end before the start counts as the start, which leaves a line at mark unchanged.
    setLevel(std::max(start, end), true);
}

bool Wire::levelAt(Nanos t) const {
    // Finds the first change after t, so a change exactly at t already counts.
    const auto after = std::upper_bound(changes_.begin(), changes_.end(), t,
                                        [](Nanos time, const Change& c) { return time < c.at; });
    return after == changes_.begin() ? true : std::prev(after)->mark;
}

std::optional<Nanos> Wire::fallingEdgeFrom(Nanos from) const {
    auto it = std::lower_bound(changes_.begin(), changes_.end(), from,
                               [](const Change& c, Nanos time) { return c.at < time; });
    for (; it != changes_.end(); ++it) {
        if (!it->mark) {
            return it->at;
        }
    }
    return std::nullopt;
}

void Wire::forgetBefore(Nanos t) {
    // Keep the last change before t: it gives the level at t.
    while (changes_.size() >= 2 && changes_[1].at <= t) {
        changes_.pop_front();
    }
}

void Receiver::receive(Wire& wire, Nanos now, std::vector<Received>& out) {
    for (;;) {
        const std::optional<Nanos> edge = wire.fallingEdgeFrom(huntFrom_);
        if (!edge) {
            return;
        }
        const Framing& f = framing_;
        const double parityBits = hasParityBit(f.parity) ? 1.0 : 0.0;
        // Bits are sampled in their middle: with 8 data bits and no parity, the start bit at 0.5,
        // data at 1.5 to 8.5 and the stop bit at 9.5.
        const Nanos stopSample = at(*edge, 1.5 + f.dataBits + parityBits, f);
        const Nanos startSample = at(*edge, 0.5, f);
        if (startSample > now) {
            return;
        }
        if (wire.levelAt(startSample)) {
            huntFrom_ = startSample; // a glitch, not a start bit
            continue;
        }
        if (stopSample > now) {
            return; // the frame is still arriving
        }
        Received r;
        bool allSpace = true;
        for (int i = 0; i < f.dataBits; ++i) {
            if (wire.levelAt(at(*edge, 1.5 + i, f))) {
                r.byte = static_cast<std::uint8_t>(r.byte | (1U << i));
                allSpace = false;
            }
        }
        if (hasParityBit(f.parity)) {
            const bool sampled = wire.levelAt(at(*edge, 1.5 + f.dataBits, f));
            allSpace = allSpace && !sampled;
            r.parityError = sampled != parityBit(r.byte, f.dataBits, f.parity);
        }
        r.framingError = !wire.levelAt(stopSample);
        // A break is space in every sampled bit, stop bit included; a zero byte with a good stop
        // bit is data.
        r.isBreak = allSpace && r.framingError;
        r.at = stopSample;
        if (r.isBreak) {
            r.parityError = false;
        }
        out.push_back(r);
        // Hunting resumes in the middle of the stop bit, so a slightly early start bit is still
        // caught. A long break is reported once, since the line must return to mark before it can
        // fall again.
        huntFrom_ = stopSample;
        wire.forgetBefore(huntFrom_);
    }
}

std::optional<Nanos> Receiver::nextFrameEnd(const Wire& wire) const {
    const std::optional<Nanos> edge = wire.fallingEdgeFrom(huntFrom_);
    if (!edge) {
        return std::nullopt;
    }
    const double parityBits = hasParityBit(framing_.parity) ? 1.0 : 0.0;
    // Must match stopSample in receive(), or a caller stepping to this time would find the frame
    // unfinished.
    return at(*edge, 1.5 + framing_.dataBits + parityBits, framing_);
}

} // namespace qpm::serial::sim
