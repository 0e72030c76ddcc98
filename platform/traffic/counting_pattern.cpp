#include "traffic/counting_pattern.h"

#include <algorithm>
#include <cmath>

namespace qpm::traffic {

namespace {

// A bijective mix of the count: neighbouring counts give unrelated values.
std::uint64_t scramble(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// How far back a late byte is looked for.
constexpr std::uint64_t kLateReach = 256;
// The most bytes in a row taken for ones that belong to no count.
constexpr std::size_t kMostExtra = 16;

} // namespace

CountingPattern::CountingPattern(int dataBits, std::span<const std::uint8_t> reserved) {
    const unsigned values = 1U << std::clamp(dataBits, 5, 8);
    for (unsigned v = 0; v < values; ++v) {
        const auto byte = static_cast<std::uint8_t>(v);
        if (std::find(reserved.begin(), reserved.end(), byte) == reserved.end()) {
            alphabet_.push_back(byte);
        }
    }
    // Enough bytes in a row for about 40 bits: a false match over millions of counts is unlikely.
    const double bitsPerByte = std::log2(static_cast<double>(alphabet_.size()));
    window_ = static_cast<std::size_t>(std::ceil(40.0 / bitsPerByte));
}

std::uint8_t CountingPattern::at(std::uint64_t index) const {
    return alphabet_[scramble(index) % alphabet_.size()];
}

void PatternChecker::feed(std::span<const std::uint8_t> bytes, std::uint64_t sentSoFar) {
    sentSoFar_ = std::max(sentSoFar_, sentSoFar);
    for (const std::uint8_t b : bytes) {
        held_.push_back(b);
        ++counts_.received;
        while (held_.size() > pattern_.window() && decideOne(false)) {
        }
    }
}

PatternCounts PatternChecker::finish(std::uint64_t sent) {
    sentSoFar_ = std::max(sentSoFar_, sent);
    while (!held_.empty() && decideOne(true)) {
    }
    if (sent > expected_) {
        counts_.lost += sent - expected_;
        expected_ = sent;
    }
    return counts_;
}

// Whether held bytes from `from` on are the pattern from count `index` on, for `n` bytes (or as
// many as are held).
bool PatternChecker::matches(std::size_t from, std::uint64_t index, std::size_t n) const {
    if (from >= held_.size()) {
        return true;
    }
    const std::size_t have = std::min(n, held_.size() - from);
    for (std::size_t i = 0; i < have; ++i) {
        if (held_[from + i] != pattern_.at(index + i)) {
            return false;
        }
    }
    return true;
}

// Classifies the first held byte; false when it needs more bytes to be told.
bool PatternChecker::decideOne(bool flushing) {
    const std::size_t w = pattern_.window();
    if (!flushing && held_.size() <= w) {
        return false;
    }
    const std::uint8_t b = held_.front();
    const auto pop = [this] { held_.pop_front(); };
    if (b == pattern_.at(expected_)) {
        ++counts_.inOrder;
        ++expected_;
        pop();
        return true;
    }
    // The byte before, again, with the pattern going on after it.
    if (expected_ > 0 && b == pattern_.at(expected_ - 1) && matches(1, expected_, w)) {
        ++counts_.duplicated;
        pop();
        return true;
    }
    // Two neighbours swapped.
    if (held_.size() >= 2 && b == pattern_.at(expected_ + 1) &&
        held_[1] == pattern_.at(expected_) && matches(2, expected_ + 2, w)) {
        counts_.inOrder += 1;
        counts_.outOfOrder += 1;
        expected_ += 2;
        pop();
        pop();
        return true;
    }
    // A damaged byte in place of the one due: the pattern resumes right after it.
    if (held_.size() >= 2 && matches(1, expected_ + 1, w)) {
        ++counts_.damaged;
        ++expected_;
        pop();
        return true;
    }
    // Lost bytes: the pattern resumes further on, no further than the sender has come.
    const std::uint64_t reach = sentSoFar_ > expected_ ? sentSoFar_ - expected_ : 0;
    for (std::uint64_t jump = 1; jump <= reach; ++jump) {
        if (held_.front() == pattern_.at(expected_ + jump) && matches(0, expected_ + jump, w)) {
            for (std::uint64_t i = jump > kLateReach ? jump - kLateReach : 0; i < jump; ++i) {
                skipped_.push_back(expected_ + i);
            }
            while (skipped_.size() > kLateReach) {
                skipped_.pop_front();
            }
            counts_.lost += jump;
            expected_ += jump;
            return true; // the byte is now the one due
        }
    }
    // A byte taken for lost, arriving after later ones: late, not lost.
    for (auto it = skipped_.begin(); it != skipped_.end(); ++it) {
        if (b == pattern_.at(*it) && matches(1, expected_, w)) {
            skipped_.erase(it);
            --counts_.lost;
            ++counts_.outOfOrder;
            pop();
            return true;
        }
    }
    // Bytes that belong to no count (noise, or what an earlier run left): the pattern resumes
    // at the count due right after them.
    for (std::size_t k = 1; k <= kMostExtra && k < held_.size(); ++k) {
        if ((flushing || held_.size() >= k + w) && matches(k, expected_, w)) {
            counts_.damaged += k;
            for (std::size_t i = 0; i < k; ++i) {
                pop();
            }
            return true;
        }
    }
    if (!flushing && held_.size() < kMostExtra + w) {
        return false; // more bytes may still tell what this one is
    }
    ++counts_.damaged;
    ++expected_;
    pop();
    return true;
}

} // namespace qpm::traffic
