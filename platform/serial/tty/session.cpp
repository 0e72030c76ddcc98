#include "serial/tty/session.h"

#include "serial/packets.h"
#include "serial/port.h"
#include "serial/tty/errno_rc.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <cerrno>

namespace qpm::serial::tty {

namespace {
// VMIN in the normal read mode: read returns at the full count or when VTIME passes after a
// byte, the nearest termios comes to "the whole request or the time-out".
constexpr std::uint8_t kNormalMin = 255;
} // namespace

Result loadTerm(const Session& session, TermState& state) {
    const int err = readTermState(session.fd.get(), state);
    return err == 0 ? kOk : requestFailure(err);
}

Result applyTerm(const Session& session, const TermState& before, const TermState& want) {
    if (want == before) {
        return kOk;
    }
    if (const int err = writeTermState(session.fd.get(), want); err != 0) {
        return requestFailure(err);
    }
    TermState now;
    if (const int err = readTermState(session.fd.get(), now); err != 0) {
        return requestFailure(err);
    }
    if (now == want) {
        return kOk;
    }
    if (const int err = writeTermState(session.fd.get(), before); err != 0) {
        return requestFailure(err);
    }
    return {kInvalidParameter, "the device did not keep it (read back otherwise); put back"};
}

// A pseudo-terminal, a console, the gadget's tty: no modem lines (TIOCMGET is refused).
constexpr const char* kNoModemLines = "the port has no modem lines";

Result readModemLines(const Session& session, int& lines) {
    if (!session.lineHardware) {
        return {kBadCommand, kNoModemLines};
    }
    if (::ioctl(session.fd.get(), TIOCMGET, &lines) != 0) {
        return requestFailure(errno);
    }
    return kOk;
}

Result changeModemLines(const Session& session, int raise, int drop) {
    if (!session.lineHardware) {
        return {kBadCommand, kNoModemLines};
    }
    if (raise != 0 && ::ioctl(session.fd.get(), TIOCMBIS, &raise) != 0) {
        return requestFailure(errno);
    }
    if (drop != 0 && ::ioctl(session.fd.get(), TIOCMBIC, &drop) != 0) {
        return requestFailure(errno);
    }
    return kOk;
}

Result readCountersRc(Session& session, Counters& counters) {
    const int err = readCounters(session.fd.get(), counters);
    if (err == 0) {
        if (!session.countersKnown) { // nothing counted before this reading
            session.errorBase = counters;
            session.eventBase = counters;
            session.countersKnown = true;
        }
        return kOk;
    }
    // A port that keeps no counters (ENOTTY, or EINVAL from a tty without get_icount) cannot do
    // the function; a vanished one is a device failure.
    return err == EINVAL ? kBadCommand : requestFailure(err);
}

RateModel rateModel(const Session& session, std::uint32_t current) {
    RateModel model{session.limits.rates, session.baudBase, current};
    if (model.maker == RateMaker::Uart && model.baudBase == 0) {
        model = RateModel{}; // a port that does not say what its divisor divides
    }
    return model;
}

Result sendPending(Session& session) {
    if (session.outputHeld || (session.pending.empty() && session.written.empty())) {
        return kOk; // the driver's own hold, or nothing waits
    }
    std::array<std::uint8_t, 256> chunk{};
    while (!session.pending.empty() || !session.written.empty()) {
        std::deque<std::uint8_t>& from =
            session.pending.empty() ? session.written : session.pending;
        const std::size_t n = std::min(chunk.size(), from.size());
        std::copy_n(from.begin(), n, chunk.begin());
        ssize_t sent = 0;
        do {
            sent = ::write(session.fd.get(), chunk.data(), n);
        } while (sent < 0 && errno == EINTR);
        if (sent < 0) {
            // No room (or the terminal stopped): the rest waits for the next chance.
            return errno == EAGAIN || errno == EWOULDBLOCK ? kOk : requestFailure(errno);
        }
        // One deque, chosen above; cppcheck takes the two arms of the choice for two containers.
        // cppcheck-suppress mismatchingContainerIterator
        from.erase(from.begin(), from.begin() + sent);
        if (static_cast<std::size_t>(sent) < n) {
            break;
        }
    }
    return kOk;
}

std::uint8_t readModeOf(const TermState& state) {
    const std::uint8_t vmin = state.cc[VMIN];
    const std::uint8_t vtime = state.cc[VTIME];
    if (vmin == 0) {
        return vtime == 0 ? timeout::kReadNoWait : timeout::kReadWaitForSomething;
    }
    return timeout::kReadNormal;
}

bool encodeReadMode(TermState& state, std::uint8_t mode, std::uint16_t readTimeout) {
    // The DCB counts hundredths of a second, less one; VTIME tenths, from 1 to 255.
    const std::uint32_t hundredths = std::uint32_t{readTimeout} + 1;
    if (hundredths % 10 != 0 || hundredths / 10 > 255) {
        return false;
    }
    const auto tenths = static_cast<std::uint8_t>(hundredths / 10);
    switch (mode) {
    case timeout::kReadNormal:
        state.cc[VMIN] = kNormalMin;
        state.cc[VTIME] = tenths;
        return true;
    case timeout::kReadWaitForSomething:
        state.cc[VMIN] = 0;
        state.cc[VTIME] = tenths;
        return true;
    case timeout::kReadNoWait:
        state.cc[VMIN] = 0;
        state.cc[VTIME] = 0;
        return true;
    default:
        return false;
    }
}

} // namespace qpm::serial::tty
