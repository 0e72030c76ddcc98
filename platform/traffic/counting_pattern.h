// The pattern of a traffic run, and the check of what arrived against it.
//
// The sender counts 0, 1, 2, ... and sends each count scrambled into one value of an alphabet:
// every value its data bits can carry, less the values the line keeps for itself (XON and XOFF
// when software flow control is on). The scrambling makes any few bytes in a row name the counts
// they were sent at, so the receiver tells each byte that arrives as in order, a repeat, a jump
// ahead over lost bytes (however many), late, or damaged. A jump is told from damage by the bytes
// after it: a damaged byte is followed by the pattern resumed one step on, a loss by the pattern
// resumed further on.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace qpm::traffic {

class CountingPattern {
  public:
    // All values below 2^dataBits, less `reserved`.
    CountingPattern(int dataBits, std::span<const std::uint8_t> reserved);

    // The byte sent at count `index`.
    std::uint8_t at(std::uint64_t index) const;
    std::size_t alphabetSize() const { return alphabet_.size(); }
    // Bytes in a row that name their place in the stream.
    std::size_t window() const { return window_; }

  private:
    std::vector<std::uint8_t> alphabet_;
    std::size_t window_ = 4;
};

struct PatternCounts {
    std::uint64_t received = 0;   // bytes that arrived
    std::uint64_t inOrder = 0;    // bytes that arrived where the pattern expected them
    std::uint64_t lost = 0;       // bytes of the pattern that never arrived
    std::uint64_t damaged = 0;    // bytes that arrived with another value
    std::uint64_t duplicated = 0; // bytes that arrived twice
    std::uint64_t outOfOrder = 0; // bytes that arrived after one sent later than them (not lost)

    bool whole() const { return lost == 0 && damaged == 0 && duplicated == 0 && outOfOrder == 0; }
};

class PatternChecker {
  public:
    explicit PatternChecker(const CountingPattern& pattern) : pattern_(pattern) {}

    // `sentSoFar`: how many bytes the sender had sent when these were read, the furthest a byte
    // can come from.
    void feed(std::span<const std::uint8_t> bytes, std::uint64_t sentSoFar);
    // The sender sent `sent` bytes in all: what has not arrived by now is lost. Decides the
    // bytes still held for a look ahead.
    PatternCounts finish(std::uint64_t sent);
    // The counts so far (bytes held for a look ahead not yet counted).
    const PatternCounts& counts() const { return counts_; }

  private:
    bool matches(std::size_t from, std::uint64_t index, std::size_t n) const;
    bool decideOne(bool flushing);

    const CountingPattern& pattern_;
    std::deque<std::uint8_t> held_;
    std::uint64_t expected_ = 0; // the count of the next byte due
    std::uint64_t sentSoFar_ = 0;
    std::deque<std::uint64_t> skipped_; // the latest counts taken for lost, should one come late
    PatternCounts counts_;
};

} // namespace qpm::traffic
