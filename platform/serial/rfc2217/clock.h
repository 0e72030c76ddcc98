// Time and waiting for the RFC 2217 driver. Every bounded wait of the driver goes through one
// Clock, so a test can replace it and run a time-out without waiting for it.
#pragma once

#include <chrono>
#include <memory>

namespace qpm::serial::rfc2217 {

using Millis = std::chrono::milliseconds;

class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic time on this clock.
    virtual Millis now() = 0;
    // Waits until `fd` reports one of the poll(2) `events` or `limit` has passed on this clock;
    // answers the reported events, 0 when the time ran out.
    virtual short wait(int fd, short events, Millis limit) = 0;
};

// How long the driver waits for a server. A request waits for its answer as long as the link's
// measured round trip needs (answer_time.h), between `answerLeast` and `answer`; a Timing whose
// least is above its most waits `answer` every time.
struct Timing {
    Millis connect{3000};     // the connection, the Telnet negotiation and the open's request
    Millis answer{2000};      // the longest wait for a request's answer
    Millis answerLeast{1000}; // the shortest
    Millis retransmit{200};   // TCP's least retransmission time (Linux): a lost answer's delay
};

// The steady clock of the machine, waiting with poll(2).
std::shared_ptr<Clock> systemClock();

} // namespace qpm::serial::rfc2217
