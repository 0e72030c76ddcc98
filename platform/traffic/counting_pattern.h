// The counting pattern of a traffic run, and the check of what arrived against it.
//
// The sender counts through an alphabet: every value its data bits can carry, less the values
// the line keeps for itself (XON and XOFF when software flow control is on). The receiver knows
// the pattern, so each byte that arrives is in order, a repeat, a jump ahead over lost bytes,
// out of order, or damaged. A jump is told from damage by the bytes after it: a damaged byte is
// followed by the pattern resumed one step on, a loss by the pattern resumed further on.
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

    // The byte at position `index` of the endless pattern.
    std::uint8_t at(std::uint64_t index) const { return alphabet_[index % alphabet_.size()]; }
    std::size_t period() const { return alphabet_.size(); }
    // The position of `byte` in one period, or -1 when the pattern never sends it.
    int positionOf(std::uint8_t byte) const { return position_[byte]; }

  private:
    std::vector<std::uint8_t> alphabet_;
    std::vector<int> position_;
};

struct PatternCounts {
    std::uint64_t received = 0;   // bytes that arrived
    std::uint64_t inOrder = 0;    // bytes that arrived where the pattern expected them
    std::uint64_t lost = 0;       // bytes of the pattern that never arrived
    std::uint64_t damaged = 0;    // bytes that arrived with another value
    std::uint64_t duplicated = 0; // bytes that arrived twice
    std::uint64_t outOfOrder = 0; // bytes that arrived before one sent ahead of them

    bool whole() const { return lost == 0 && damaged == 0 && duplicated == 0 && outOfOrder == 0; }
};

class PatternChecker {
  public:
    explicit PatternChecker(const CountingPattern& pattern) : pattern_(pattern) {}

    void feed(std::span<const std::uint8_t> bytes);
    // The sender sent `sent` bytes in all: what has not arrived by now is lost. Decides the
    // bytes still held for a look ahead.
    PatternCounts finish(std::uint64_t sent);
    // The counts so far (bytes held for a look ahead not yet counted).
    const PatternCounts& counts() const { return counts_; }

  private:
    static constexpr std::size_t kConfirm = 3; // bytes that confirm a resumed pattern

    bool matchesAhead(std::size_t from, std::uint64_t expected, std::size_t n) const;
    bool decideOne(bool flushing);

    const CountingPattern& pattern_;
    std::deque<std::uint8_t> held_;
    std::uint64_t expected_ = 0; // the position in the pattern of the next byte due
    PatternCounts counts_;
};

} // namespace qpm::traffic
