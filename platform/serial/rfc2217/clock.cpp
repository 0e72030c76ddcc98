#include "serial/rfc2217/clock.h"

#include "serial/cancel.h"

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

    // A cancelled wait ends as one whose time ran out.
    short wait(int fd, short events, Millis limit) override {
        const Millis until = now() + limit;
        const CancelSignal& cancel = CancelSignal::shared();
        for (;;) {
            if (cancel.raised()) {
                return 0;
            }
            const Millis left = until - now();
            pollfd p[] = {{fd, events, 0}, {cancel.fd(), POLLIN, 0}};
            const int n = ::poll(p, 2, left.count() > 0 ? static_cast<int>(left.count()) : 0);
            if (n > 0 && p[0].revents != 0) {
                return p[0].revents;
            }
            if (n > 0) {
                continue; // the signal: seen at the top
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
