/*
 * Implements Clock with steady time in whole milliseconds and a poll loop that resumes interrupted
 * waits with the time left.
 */
#include "serial/rfc2217/clock.h"

#include <cerrno>
#include <poll.h>

namespace qpm::serial::rfc2217 {
namespace {

class SystemClock final : public Clock {
  public:
    Millis now() override {
        return std::chrono::duration_cast<Millis>(
            std::chrono::steady_clock::now().time_since_epoch());
    }

    short wait(int fd, short events, Millis limit) override {
        // Fixed once, so signals cannot stretch the wait: with a limit of 2000, an interruption at
        // 500 leaves 1500.
        const Millis until = now() + limit;
        for (;;) {
            const Millis left = until - now();
            pollfd p{fd, events, 0};
            // A negative time-out would make poll block without end, so a passed deadline becomes
            // 0.
            const int n = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
            if (n > 0) {
                return p.revents;
            }
            // A signal cuts poll short; only the clock decides that the time is up.
            if (n == 0 || errno != EINTR || now() >= until) {
                return 0;
            }
        }
    }
};

} // namespace

std::shared_ptr<Clock> systemClock() {
    return std::make_shared<SystemClock>();
}

} // namespace qpm::serial::rfc2217
