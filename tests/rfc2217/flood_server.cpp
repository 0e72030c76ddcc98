/*
 * Takes one client on a free loopback port and either pours one repeated Telnet unit at it or
 * keeps the connection open in silence. The constructor binds the port and starts the thread in
 * run(), which accepts the client, passes it through acceptOption when negotiation is wanted, and
 * hands the socket to pour(). The destructor reaches the thread through stop_, which run() and
 * pour() look at between short waits, and then joins it.
 */
#include "rfc2217/flood_server.h"

#include "serial/rfc2217/telnet.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qpm::serial::rfc2217::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using telnet::kIac;

// Accepts what the driver offers, and answers the open's SET-CONTROL once it has come.
bool acceptOption(int fd) {
    const Bytes hello = {
        kIac, telnet::kDo,   telnet::kComPort, kIac, telnet::kDo, telnet::kBinary,
        kIac, telnet::kWill, telnet::kBinary,  kIac, telnet::kDo, telnet::kSuppressGoAhead};
    if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) < 0) {
        return false;
    }
    // SET-CONTROL with value 1, as the client sends it. The answer further down repeats it with
    // the server's code, which is the client's plus 100: 5 becomes 105.
    const Bytes flowRequest = {kIac, telnet::kSb, telnet::kComPort, 5, 1, kIac, telnet::kSe};
    Bytes seen;
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        std::uint8_t buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        // The request can come split over two reads or behind the client's own negotiation, so the
        // search covers everything received so far.
        seen.insert(seen.end(), buffer, buffer + n);
        if (std::search(seen.begin(), seen.end(), flowRequest.begin(), flowRequest.end()) !=
            seen.end()) {
            const Bytes answer = {kIac, telnet::kSb, telnet::kComPort, 105, 1, kIac, telnet::kSe};
            return ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) > 0;
        }
    }
    return false;
}

} // namespace

FloodServer::FloodServer(Flood flood, bool negotiate, std::chrono::milliseconds startAfter)
    : flood_(flood), negotiate_(negotiate), startAfter_(startAfter) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small window, so that a client that is not read from fills it soon.
    const int small = 4096;
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // The port in the address is still 0, so bind picks a free one and getsockname reads it back.
    // On a failure port_ stays 0 and no thread starts, which is why the destructor asks whether
    // the thread is joinable.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

FloodServer::~FloodServer() {
    // The flag goes up before the join, or the thread would not know to leave. The listener is
    // closed only after it, because run() may still be polling it.
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(listener_);
}

void FloodServer::run() {
    pollfd p{listener_, POLLIN, 0};
    // Wakes every 50 ms to look at stop_, so a test whose client never connects can still end.
    while (!stop_ && ::poll(&p, 1, 50) == 0) {
    }
    if (stop_) {
        return;
    }
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    if (!negotiate_ || acceptOption(fd)) {
        pour(fd);
    }
    ::close(fd);
}

// Floods until the client leaves or the test ends, at most 20 s.
void FloodServer::pour(int fd) {
    // Returning would make run() close the socket, so the silent server stays here, with the
    // client's bytes piling up unread, until the destructor sets stop_.
    if (flood_ == Flood::kDeaf) {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return;
    }
    const auto start = Clock::now() + startAfter_;
    while (!stop_ && Clock::now() < start) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    constexpr std::uint8_t kTerminalType = 24; // an option the driver refuses
    const Bytes unit = flood_ == Flood::kNop           ? Bytes{kIac, telnet::kNop}
                       : flood_ == Flood::kNegotiation ? Bytes{kIac, telnet::kDo, kTerminalType}
                                                       : Bytes{kIac, kIac};
    Bytes chunk;
    // Many units go out with one send. Two-byte units fill exactly 4096 bytes; the three-byte one
    // stops at 1366 copies, 4098 bytes.
    while (chunk.size() < 4096) {
        chunk.insert(chunk.end(), unit.begin(), unit.end());
    }
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!stop_ && Clock::now() < until) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        // Without MSG_DONTWAIT a full send buffer could hold the thread here, blind to stop_.
        // EAGAIN only leads to the next poll; other errors, such as a client that has gone, end
        // the flood, and MSG_NOSIGNAL makes that an error instead of a SIGPIPE.
        if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
            errno != EAGAIN) {
            return;
        }
    }
}

} // namespace qpm::serial::rfc2217::testing
