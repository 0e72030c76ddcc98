#include "serial/tty/handlers.h"

#include "serial/packets.h"
#include "serial/port.h"
#include "serial/tty/errno_rc.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace qpm::serial::tty {

namespace {

// The write time-out of the DCB in milliseconds for poll(2); -1 waits for ever.
int writeTimeoutMs(const Kept& kept) {
    return kept.writeInfinite ? -1 : (int{kept.writeTimeout} + 1) * 10;
}

std::uint32_t switchBreak(Session& session, bool on, ComError& out) {
    // A pseudo-terminal takes TIOCSBRK and sends nothing: only a port with line hardware can
    // really hold the line in break.
    if (!session.lineHardware) {
        return kBadCommand;
    }
    if (::ioctl(session.fd.get(), on ? TIOCSBRK : TIOCCBRK) != 0) {
        return requestFailureRc(errno);
    }
    session.breakOn = on;
    out = ComError{pendingErrorWord(session)};
    return kOk;
}

std::uint32_t flowAction(Session& session, int action, bool held) {
    if (::tcflow(session.fd.get(), action) != 0) {
        return requestFailureRc(errno);
    }
    session.outputHeld = held;
    return kOk;
}

} // namespace

std::uint32_t handle(On<fn::kTransmitImmediate>, Session& session, const TransmitImmediate& parm) {
    const std::uint8_t byte = parm.bChar;
    pollfd pfd{session.fd.get(), POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&pfd, 1, writeTimeoutMs(*session.kept));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return requestFailureRc(errno);
    }
    if (ready == 0) {
        return kDeviceFailure; // the write time-out passed
    }
    ssize_t n = 0;
    do {
        n = ::write(session.fd.get(), &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 1) {
        return kOk;
    }
    return n < 0 ? requestFailureRc(errno) : kDeviceFailure;
}

std::uint32_t handle(On<fn::kStopTransmit>, Session& session) {
    return flowAction(session, TCOOFF, true);
}

std::uint32_t handle(On<fn::kStartTransmit>, Session& session) {
    return flowAction(session, TCOON, false);
}

std::uint32_t handle(On<fn::kSetBreakOff>, Session& session, ComError& out) {
    return switchBreak(session, false, out);
}

std::uint32_t handle(On<fn::kSetBreakOn>, Session& session, ComError& out) {
    return switchBreak(session, true, out);
}

} // namespace qpm::serial::tty
