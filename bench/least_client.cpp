/*
 * Asks a server for its bit rate over a plain blocking socket, and times that beside the driver's
 * own query. A caller connects, starts the client once, then runs the query loop. Both steps need
 * the same `pending`, which keeps bytes read past one answer for the next.
 */
#include "least_client.h"

#include "serial/packets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace qvbench {

namespace fn = qpm::serial::fn;

int connectLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    for (int i = 0; i < 50; ++i) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::close(fd);
    return -1;
}

bool sendAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // May take just part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed connection
        // an error here instead of a SIGPIPE.
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readRateAnswer(int fd, std::vector<std::uint8_t>& pending) {
    for (;;) {
        // Searches from the start each time, since an answer may be split between reads. Bytes 4
        // to 7 are not compared. With 3 other bytes ahead, the match is at i = 3 and 13 bytes go.
        for (std::size_t i = 0; i + kRateQuery.size() <= pending.size(); ++i) {
            if (pending[i] == 0xFF && pending[i + 1] == 0xFA && pending[i + 2] == 0x2C &&
                pending[i + 3] == 0x65 && pending[i + 8] == 0xFF && pending[i + 9] == 0xF0) {
                pending.erase(pending.begin(),
                              pending.begin() + static_cast<long>(i + kRateQuery.size()));
                return true;
            }
        }
        std::array<std::uint8_t, 256> buffer{};
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            return false;
        }
        // Linux does not keep this option set, so each read renews it.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
        pending.insert(pending.end(), buffer.begin(), buffer.begin() + n);
    }
}

bool startLeastClient(int fd, std::vector<std::uint8_t>& pending) {
    const std::array<std::uint8_t, 3> will{0xFF, 0xFB, 0x2C};
    // Testing `fd` first lets connectLoopback's -1 be passed straight in.
    return fd >= 0 && sendAll(fd, will.data(), will.size()) &&
           sendAll(fd, kRateQuery.data(), kRateQuery.size()) && readRateAnswer(fd, pending);
}

void leastClientQueries(benchmark::State& state, int fd, std::vector<std::uint8_t>& pending) {
    for (auto _ : state) {
        if (!sendAll(fd, kRateQuery.data(), kRateQuery.size()) || !readRateAnswer(fd, pending)) {
            state.SkipWithError("the server went away");
            break;
        }
    }
}

void driverRateQueries(benchmark::State& state, qpm::serial::Port& port) {
    std::array<std::uint8_t, 2> data{};
    for (auto _ : state) {
        // A failure leaves the loop instead of returning, so the port is still closed below.
        if (port.ioctl(fn::kGetBitRate, {}, data) != qpm::serial::kOk) {
            state.SkipWithError("61h failed");
            break;
        }
        benchmark::DoNotOptimize(data);
    }
    (void)port.close();
}

} // namespace qvbench
