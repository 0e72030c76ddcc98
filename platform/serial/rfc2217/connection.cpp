#include "serial/rfc2217/connection.h"

#include "serial/cancel.h"
#include "serial/rfc2217/resolver.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qpm::serial::rfc2217 {
namespace {

// The system's words for an errno, as a reason reads them ("connection refused").
std::string errorText(int error) {
    std::string text = std::strerror(error);
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// Tries one address; answers the connected socket, or -1 with `error` set (0: the time ran out
// or the wait was cancelled).
int connectOne(const addrinfo& a, Clock& clock, Millis deadline, int& error) {
    const int fd =
        ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    error = 0;
    bool ok = ::connect(fd, a.ai_addr, a.ai_addrlen) == 0;
    if (!ok && errno != EINPROGRESS) {
        error = errno;
    } else if (!ok) {
        const Millis left = deadline - clock.now();
        if (left.count() > 0 && (clock.wait(fd, POLLOUT, left) & (POLLOUT | POLLERR)) != 0) {
            socklen_t size = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
                error = errno;
            }
            ok = error == 0;
        }
    }
    if (!ok) {
        ::close(fd);
        return -1;
    }
    // Requests are small and answered one at a time: do not hold them back.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

// Servers that leave Nagle's algorithm on (ser2net does) hold the rest of an answer written in
// two pieces until the first is acknowledged, and a delayed acknowledgement makes that wait up
// to 40 ms on Linux. What was read is acknowledged at once instead; the kernel's quick mode lasts
// only until its next delayed acknowledgement, so it is asked for after every read.
void Connection::acknowledgeNow() {
#ifdef TCP_QUICKACK
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
#endif
}

std::unique_ptr<Connection> Connection::open(const std::string& host, std::uint16_t port,
                                             Clock& clock, Millis deadline, std::string& why) {
    const Millis limit = deadline - clock.now();
    // The lookup is inside the bound too: a resolver that never answers is a server that
    // cannot be reached in time.
    const auto addresses = resolve(host, port, clock, deadline, why);
    if (!addresses) {
        return nullptr;
    }
    // Of several addresses, the last one tried says why.
    int error = 0;
    for (const addrinfo* a = addresses->first(); a != nullptr; a = a->ai_next) {
        if (clock.now() >= deadline || waitCancelled()) {
            error = 0;
            break;
        }
        const int fd = connectOne(*a, clock, deadline, error);
        if (fd >= 0) {
            return std::make_unique<Connection>(fd, clock);
        }
    }
    why = error != 0        ? errorText(error)
          : waitCancelled() ? std::string("cancelled while connecting")
                            : "no connection in " + std::to_string(limit.count()) + " ms";
    return nullptr;
}

Connection::Connection(int fd, Clock& clock) : fd_(fd), clock_(clock) {}

Connection::~Connection() {
    ::close(fd_);
}

long Connection::sendSome(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            return -1;
        }
    }
    return static_cast<long>(sent);
}

bool Connection::send(std::span<const std::uint8_t> bytes, Millis deadline) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Millis left = deadline - clock_.now();
            if (left.count() <= 0 || clock_.wait(fd_, POLLOUT, left) == 0) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

Connection::Received Connection::receive(std::span<std::uint8_t> buffer, std::size_t& count,
                                         Millis deadline) {
    // A reader that may wait asks poll first: just after a request its answer is hardly ever
    // there yet, and a read that finds nothing is a system call spent on every request.
    bool waitFirst = deadline > clock_.now();
    for (;;) {
        if (waitFirst) {
            const Millis left = deadline - clock_.now();
            if (left.count() <= 0 || clock_.wait(fd_, POLLIN, left) == 0) {
                return Received::kNothing;
            }
        }
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n > 0) {
            acknowledgeNow();
            count = static_cast<std::size_t>(n);
            return Received::kBytes;
        }
        if (n == 0) {
            return Received::kClosed;
        }
        if (errno == EINTR) {
            waitFirst = false;
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return Received::kClosed;
        }
        waitFirst = true;
    }
}

} // namespace qpm::serial::rfc2217
