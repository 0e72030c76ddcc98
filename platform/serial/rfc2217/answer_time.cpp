/*
 * Folds each sampled round trip into a running mean and deviation, from which limit() derives the
 * next wait.
 */
#include "serial/rfc2217/answer_time.h"

#include <algorithm>

namespace qpm::serial::rfc2217 {
namespace {

constexpr long long kMicros = 1000;

} // namespace

void AnswerTime::sample(Millis roundTrip) {
    const long long r = std::max<long long>(roundTrip.count(), 0) * kMicros;
    if (!smoothed_) {
        smoothed_ = r;
        deviation_ = r / 2;
        return;
    }
    // Measured against the old mean, so it must come before smoothed_ moves.
    const long long error = r > *smoothed_ ? r - *smoothed_ : *smoothed_ - r;
    deviation_ += (error - deviation_) / 4;
    *smoothed_ += (r - *smoothed_) / 8;
}

Millis AnswerTime::limit() const {
    if (!smoothed_) {
        return timing_.answer;
    }
    // With the default Timing, a first sample of 400 ms gives 400 + 4 * 200 + 200 = 1400 ms.
    const long long wanted = *smoothed_ + 4 * deviation_ + timing_.retransmit.count() * kMicros;
    const Millis estimate{(wanted + kMicros / 2) / kMicros};
    // std::clamp would be undefined with answerLeast above answer; here answer wins.
    return std::min(timing_.answer, std::max(timing_.answerLeast, estimate));
}

} // namespace qpm::serial::rfc2217
