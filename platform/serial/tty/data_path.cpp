// The data path of a terminal: DosWrite and DosRead on its descriptor, which never blocks. Bytes
// the driver holds (47h, or 44h bytes still waiting) keep their order: written data waits behind
// them in the driver's own queue.
#include "serial/tty/errno_rc.h"
#include "serial/tty/handlers.h"
#include "serial/tty/line_hardware.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace qpm::serial::tty {

namespace {

// What the driver keeps of written data while the transmitter is held.
constexpr std::size_t kWrittenMost = 4096;

} // namespace

std::uint32_t TtyPort::write(std::span<const std::uint8_t> bytes, std::size_t& written) {
    written = 0;
    if (const auto rc = sendPending(session_); rc != kOk) {
        return rc;
    }
    if (session_.outputHeld || !session_.pending.empty() || !session_.written.empty()) {
        const std::size_t room = kWrittenMost - std::min(kWrittenMost, session_.written.size());
        written = std::min(room, bytes.size());
        session_.written.insert(session_.written.end(), bytes.begin(),
                                bytes.begin() + static_cast<std::ptrdiff_t>(written));
        return kOk;
    }
    if (bytes.empty()) {
        return kOk;
    }
    ssize_t sent = 0;
    do {
        sent = ::write(session_.fd.get(), bytes.data(), bytes.size());
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? kOk : requestFailureRc(errno);
    }
    written = static_cast<std::size_t>(sent);
    return kOk;
}

std::uint32_t TtyPort::read(std::span<std::uint8_t> into, std::size_t& got) {
    got = 0;
    (void)sendPending(session_); // what waited may go now
    if (into.empty()) {
        return kOk;
    }
    // Only what has arrived: VMIN and VTIME (the DCB's read mode) would make a read wait.
    pollfd p{session_.fd.get(), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return requestFailureRc(errno);
    }
    if (ready == 0 || (p.revents & POLLIN) == 0) {
        return (p.revents & (POLLHUP | POLLERR)) != 0 ? requestFailureRc(EIO) : kOk;
    }
    ssize_t n = 0;
    do {
        n = ::read(session_.fd.get(), into.data(), into.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? kOk : requestFailureRc(errno);
    }
    got = static_cast<std::size_t>(n);
    return kOk;
}

std::optional<LineCounters> TtyPort::counters() {
    Counters c;
    if (readCounters(session_.fd.get(), c) != 0) {
        return std::nullopt;
    }
    LineCounters out;
    out.received = c.rx;
    out.transmitted = c.tx;
    out.frame = c.frame;
    out.parity = c.parity;
    out.overrun = c.overrun;
    out.breaks = c.brk;
    out.bufferOverrun = c.bufferOverrun;
    return out;
}

} // namespace qpm::serial::tty
