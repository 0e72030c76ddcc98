// How long a request waits for its answer: as long as the link needs and no longer, the way
// TCP's retransmission timer follows its link. Each answered exchange is a sample of the round
// trip; the wait is the smoothed round trip plus four times its deviation (RFC 6298's estimator,
// with its gains of 1/8 and 1/4), plus TCP's own least retransmission time, for an answer lost
// on the way comes back only once TCP sends it again (200 ms at least on Linux). The result is
// held between the least and the most answer time of Timing.
#pragma once

#include "serial/rfc2217/clock.h"

#include <optional>

namespace qpm::serial::rfc2217 {

class AnswerTime {
  public:
    explicit AnswerTime(Timing timing) : timing_(timing) {}

    // One answered exchange: from sending the requests to their last answer.
    void sample(Millis roundTrip);
    // The wait for the next exchange's answers. Before the first sample, the most.
    Millis limit() const;
    bool measured() const { return smoothed_.has_value(); }

  private:
    Timing timing_;
    // In microseconds, so that the gains keep the fractions of a millisecond.
    std::optional<long long> smoothed_;
    long long deviation_ = 0;
};

} // namespace qpm::serial::rfc2217
