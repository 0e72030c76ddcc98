#include "traffic/counting_pattern.h"

#include <algorithm>

namespace qpm::traffic {

CountingPattern::CountingPattern(int dataBits, std::span<const std::uint8_t> reserved)
    : position_(256, -1) {
    const unsigned values = 1U << std::clamp(dataBits, 5, 8);
    for (unsigned v = 0; v < values; ++v) {
        const auto byte = static_cast<std::uint8_t>(v);
        if (std::find(reserved.begin(), reserved.end(), byte) == reserved.end()) {
            position_[byte] = static_cast<int>(alphabet_.size());
            alphabet_.push_back(byte);
        }
    }
}

void PatternChecker::feed(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        held_.push_back(b);
        ++counts_.received;
        while (held_.size() > kConfirm && decideOne(false)) {
        }
    }
}

PatternCounts PatternChecker::finish(std::uint64_t sent) {
    while (!held_.empty() && decideOne(true)) {
    }
    if (sent > expected_) {
        counts_.lost += sent - expected_;
        expected_ = sent;
    }
    return counts_;
}

bool PatternChecker::matchesAhead(std::size_t from, std::uint64_t expected, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) {
        if (from + i >= held_.size() || held_[from + i] != pattern_.at(expected + i)) {
            return false;
        }
    }
    return true;
}

// Classifies the first held byte; false when it needs more bytes to be told.
bool PatternChecker::decideOne(bool flushing) {
    const std::size_t look = flushing ? std::min(kConfirm, held_.size()) : kConfirm;
    const std::uint8_t b = held_.front();
    const auto pop = [this] { held_.pop_front(); };
    if (b == pattern_.at(expected_)) {
        ++counts_.inOrder;
        ++expected_;
        pop();
        return true;
    }
    if (expected_ > 0 && b == pattern_.at(expected_ - 1)) {
        ++counts_.duplicated;
        pop();
        return true;
    }
    // Two neighbours swapped.
    if (held_.size() >= 2 && b == pattern_.at(expected_ + 1) &&
        held_[1] == pattern_.at(expected_)) {
        counts_.inOrder += 1;
        counts_.outOfOrder += 1;
        expected_ += 2;
        pop();
        pop();
        return true;
    }
    // A damaged byte in place of the one due: the pattern resumes right after it.
    if (held_.size() >= 2 && matchesAhead(1, expected_ + 1, look - 1 > 0 ? look - 1 : 1)) {
        ++counts_.damaged;
        ++expected_;
        pop();
        return true;
    }
    // Lost bytes: the pattern resumes further on. Only jumps shorter than half a period can be
    // told from a byte that belongs behind.
    const std::uint64_t half = pattern_.period() / 2;
    for (std::uint64_t jump = 1; jump < half; ++jump) {
        if (matchesAhead(0, expected_ + jump, look)) {
            counts_.lost += jump;
            expected_ += jump;
            return true; // the byte is now the one due
        }
    }
    if (!flushing && held_.size() <= kConfirm) {
        return false;
    }
    if (pattern_.positionOf(b) >= 0) {
        const auto due = static_cast<std::uint64_t>(expected_ % pattern_.period());
        const auto at = static_cast<std::uint64_t>(pattern_.positionOf(b));
        const std::uint64_t behind = (due + pattern_.period() - at) % pattern_.period();
        if (behind > 0 && behind <= half) {
            ++counts_.outOfOrder; // a byte of the past: it arrived after later ones
            pop();
            return true;
        }
    }
    ++counts_.damaged;
    ++expected_;
    pop();
    return true;
}

} // namespace qpm::traffic
