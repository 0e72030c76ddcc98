// One query round trip through the RFC 2217 driver (61h, query bit rate: one SET-BAUDRATE query
// and its answer) against ser2net serving a pseudo-terminal on 127.0.0.1, beside a plain TCP
// round trip of a message of the same size to an echo server on the loopback. A third figure
// is the same query from the least client there can be (one blocking send and read of the
// message, no driver): what ser2net itself takes to answer.
#include "least_client.h"
#include "ser2net_server.h"
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qpm::serial;
using qvbench::kRateQuery;
using qvbench::sendAll;

// The echoed message is as long as 61h's query.
constexpr std::size_t kQuerySize = kRateQuery.size();

qvbench::Ser2net& server() {
    return qvbench::sharedSer2net();
}

void BM_Rfc2217QueryRoundTrip(benchmark::State& state) {
    std::string why;
    const std::unique_ptr<Port> port = qvbench::openDriverOnSharedSer2net(why);
    if (!port) {
        state.SkipWithError(why.c_str());
        return;
    }
    qvbench::driverRateQueries(state, *port);
    state.SetLabel("61h against ser2net");
}

// ---- The least client: the query and its answer, nothing else ------------------------------

void BM_Ser2netLeastClient(benchmark::State& state) {
    if (!server().error().empty()) {
        state.SkipWithError(server().error().c_str());
        return;
    }
    const int fd = qvbench::connectLoopback(server().port());
    std::vector<std::uint8_t> pending;
    if (!qvbench::startLeastClient(fd, pending)) {
        if (fd >= 0) {
            ::close(fd);
        }
        state.SkipWithError("ser2net does not answer a bare client");
        return;
    }
    qvbench::leastClientQueries(state, fd, pending);
    ::close(fd);
    state.SetLabel("the query alone against ser2net");
}

// ---- The baseline: a plain TCP round trip on the loopback -----------------------------------

void noDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool receiveAll(int fd, std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, bytes, size, 0);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Sends back whatever arrives on its one connection until the peer closes it. It runs in a
// process of its own, as ser2net does: a switch between two processes costs more than one
// between two threads of the same process.
class EchoServer {
  public:
    EchoServer() {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
            ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
            pid_ = ::fork();
            if (pid_ == 0) {
                serve(listener);
                ::_exit(0);
            }
            port_ = pid_ > 0 ? ntohs(a.sin_port) : 0;
        }
        ::close(listener);
    }
    ~EchoServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    std::uint16_t port() const { return port_; }

  private:
    static void serve(int listener) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        noDelay(fd);
        std::array<std::uint8_t, 256> buffer{};
        for (;;) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0 || !sendAll(fd, buffer.data(), static_cast<std::size_t>(n))) {
                break;
            }
        }
        ::close(fd);
    }

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

void BM_TcpRoundTrip(benchmark::State& state) {
    EchoServer echo;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(echo.port());
    if (echo.port() == 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        state.SkipWithError("no echo server on the loopback");
        return;
    }
    noDelay(fd);
    const std::array<std::uint8_t, kQuerySize> message = kRateQuery;
    std::array<std::uint8_t, kQuerySize> answer{};
    for (auto _ : state) {
        if (!sendAll(fd, message.data(), message.size()) ||
            !receiveAll(fd, answer.data(), answer.size())) {
            state.SkipWithError("the echo server went away");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
    ::close(fd);
    state.SetLabel("10 bytes echoed on the loopback");
}

BENCHMARK(BM_Rfc2217QueryRoundTrip)->MinTime(1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ser2netLeastClient)->MinTime(1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TcpRoundTrip)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
