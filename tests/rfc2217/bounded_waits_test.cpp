// Every wait of the RFC 2217 driver ends at its deadline whatever the server sends: servers that
// flood the connection with bytes that carry no answer, during the open and after it, and a
// resolver that never answers. These run on the machine's clock against real sockets, so each
// bound is measured and asserted with a margin.
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"
#include "serial/rfc2217/telnet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qpm::serial::rfc2217 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using telnet::kIac;

// Short limits keep the tests quick; the margin covers a loaded machine and the sanitizers.
constexpr Timing kTiming{Millis(800), Millis(400)};
constexpr Millis kMargin{500};

Millis since(Clock::time_point start) {
    return std::chrono::duration_cast<Millis>(Clock::now() - start);
}

// A server on the loopback that floods its one client with bytes that answer nothing: NOPs, or
// data that is all escaped 0xFF. With `negotiate` it first accepts the option and answers the
// open's flow control request, so the flood meets requests; without, it meets the open.
class FloodServer {
  public:
    enum class Flood { kNop, kEscapedData, kDeaf }; // kDeaf: sends nothing, reads nothing

    FloodServer(Flood flood, bool negotiate) : flood_(flood), negotiate_(negotiate) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A small window, so that a client that is not read from fills it soon.
        const int small = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
            return;
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~FloodServer() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }

  private:
    void run() {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) {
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

    // Accepts what the driver offers, and answers the open's SET-CONTROL once it has come.
    static bool acceptOption(int fd) {
        const Bytes hello = {
            kIac, telnet::kDo,   telnet::kComPort, kIac, telnet::kDo, telnet::kBinary,
            kIac, telnet::kWill, telnet::kBinary,  kIac, telnet::kDo, telnet::kSuppressGoAhead};
        if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) < 0) {
            return false;
        }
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
            seen.insert(seen.end(), buffer, buffer + n);
            if (std::search(seen.begin(), seen.end(), flowRequest.begin(), flowRequest.end()) !=
                seen.end()) {
                const Bytes answer = {kIac, telnet::kSb, telnet::kComPort, 105,
                                      1,    kIac,        telnet::kSe};
                return ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) > 0;
            }
        }
        return false;
    }

    // Floods until the client leaves or the test ends, at most 20 s.
    void pour(int fd) {
        if (flood_ == Flood::kDeaf) {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return;
        }
        const Bytes unit = flood_ == Flood::kNop ? Bytes{kIac, telnet::kNop} : Bytes{kIac, kIac};
        Bytes chunk;
        while (chunk.size() < 4096) {
            chunk.insert(chunk.end(), unit.begin(), unit.end());
        }
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!stop_ && Clock::now() < until) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                errno != EAGAIN) {
                return;
            }
        }
    }

    Flood flood_;
    bool negotiate_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::unique_ptr<Device> deviceOn(std::uint16_t port) {
    return makeDevice("127.0.0.1", port, systemClock(), kTiming);
}

TEST(BoundedWaits, AFloodDuringTheOpenEndsItAtTheConnectTime) {
    for (const auto flood : {FloodServer::Flood::kNop, FloodServer::Flood::kEscapedData}) {
        FloodServer server(flood, false);
        ASSERT_NE(server.port(), 0);
        const auto start = Clock::now();
        const OpenResult opened = deviceOn(server.port())->open();
        const Millis took = since(start);
        EXPECT_EQ(opened.rc, kDeviceFailure);
        EXPECT_GE(took, kTiming.connect - Millis(5));
        EXPECT_LE(took, kTiming.connect + kMargin) << static_cast<int>(flood);
    }
}

TEST(BoundedWaits, AFloodAfterTheOpenEndsEachRequestAtItsAnswerTime) {
    for (const auto flood : {FloodServer::Flood::kNop, FloodServer::Flood::kEscapedData}) {
        SCOPED_TRACE(static_cast<int>(flood));
        FloodServer server(flood, true);
        ASSERT_NE(server.port(), 0);
        OpenResult opened = deviceOn(server.port())->open();
        ASSERT_EQ(opened.rc, kOk);
        Port& port = *opened.port;
        Bytes data(2, 0xA5);
        // The request, then the next, which waits for the fence the flood never answers.
        for (int i = 0; i < 2; ++i) {
            const auto start = Clock::now();
            EXPECT_EQ(port.ioctl(fn::kGetBitRate, {}, data), kDeviceFailure);
            const Millis took = since(start);
            EXPECT_GE(took, kTiming.answer - Millis(5));
            EXPECT_LE(took, kTiming.answer + kMargin);
        }
        // The session is over: at once.
        const auto start = Clock::now();
        EXPECT_EQ(port.ioctl(fn::kGetBitRate, {}, data), kDeviceFailure);
        EXPECT_LE(since(start), kMargin);
        EXPECT_EQ(data, (Bytes{0xA5, 0xA5}));
        EXPECT_EQ(port.close(), kOk);
    }
}

// ---- A resolver that never answers ----------------------------------------------------------

bool bringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return ok;
}

// Runs `body` in a child with a network and mount namespace of its own (its loopback up) and
// answers the one line it reports, or "skip WHY" where such namespaces cannot be made.
std::string inPrivateNamespaces(std::string (*body)()) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return "skip no pipe";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return "skip no fork";
    }
    if (child == 0) {
        ::close(pipe[0]);
        std::string line;
        if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
            line = "skip unshare(CLONE_NEWNS | CLONE_NEWNET) is not allowed here";
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   !bringLoopbackUp()) {
            line = "skip no private mounts or no loopback in the namespace";
        } else {
            line = body();
        }
        (void)!::write(pipe[1], line.data(), line.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string line;
    char buffer[256];
    for (;;) {
        pollfd p{pipe[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) {
            break;
        }
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return line;
}

// /etc/resolv.conf names a UDP socket on the namespace's loopback that takes every query and
// answers none. Reports "RC MS QUERIES".
std::string lookUpWithADeafResolver() {
    char dir[] = "/tmp/qv-resolver-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        return "skip no temporary folder";
    }
    const std::string conf = std::string(dir) + "/resolv.conf";
    std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
    const bool mounted = ::mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    std::remove(conf.c_str());
    ::rmdir(dir);
    if (!mounted) {
        return "skip cannot bind /etc/resolv.conf";
    }
    const int dns = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(53);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(dns, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        return "skip cannot bind 127.0.0.1:53 in the namespace";
    }
    const auto start = Clock::now();
    const OpenResult opened = makeDevice("lab.example.com", 2217, systemClock(), kTiming)->open();
    const long long took = since(start).count();
    int queries = 0;
    std::uint8_t buffer[512];
    while (::recv(dns, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        ++queries;
    }
    return std::to_string(opened.rc) + " " + std::to_string(took) + " " + std::to_string(queries);
}

TEST(BoundedWaits, AHostNameLookupThatDoesNotFinishInTimeFailsTheOpenInTime) {
    const std::string line = inPrivateNamespaces(lookUpWithADeafResolver);
    if (line.rfind("skip ", 0) == 0) {
        GTEST_SKIP() << line.substr(5);
    }
    unsigned rc = 0;
    long long took = 0;
    int queries = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u %lld %d", &rc, &took, &queries), 3) << line;
    EXPECT_EQ(rc, kDeviceFailure);
    EXPECT_GE(queries, 1) << "the lookup never reached the test's resolver";
    EXPECT_GE(took, kTiming.connect.count() - 5);
    EXPECT_LE(took, (kTiming.connect + kMargin).count());
}

// Against a server that reads nothing, with small socket buffers (the namespace's own): each 44h
// returns at once, and once the socket and the driver's own 1024 bytes are full, 44h answers 31,
// also at once. Reports "RC CALLS SLOWEST_MS".
std::string transmitToADeafServer() {
    std::ofstream("/proc/sys/net/ipv4/tcp_wmem") << "4096 4096 4096\n";
    std::ofstream("/proc/sys/net/ipv4/tcp_rmem") << "4096 4096 4096\n";
    FloodServer server(FloodServer::Flood::kDeaf, true);
    OpenResult opened = deviceOn(server.port())->open();
    if (opened.rc != kOk) {
        return "open " + std::to_string(opened.rc);
    }
    const Bytes byte = {0xFF, 0, 0, 0}; // escaped: two bytes in the stream
    Millis slowest{0};
    std::uint32_t rc = kOk;
    int calls = 0;
    for (; calls < 100000 && rc == kOk; ++calls) {
        const auto one = Clock::now();
        rc = opened.port->ioctl(fn::kTransmitImmediate, byte, {});
        slowest = std::max(slowest, since(one));
    }
    opened.port->close();
    return std::to_string(rc) + " " + std::to_string(calls) + " " + std::to_string(slowest.count());
}

TEST(BoundedWaits, TransmitImmediateNeverWaitsForTheServer) {
    const std::string line = inPrivateNamespaces(transmitToADeafServer);
    if (line.rfind("skip ", 0) == 0) {
        GTEST_SKIP() << line.substr(5);
    }
    unsigned rc = 0;
    int calls = 0;
    long long slowest = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u %d %lld", &rc, &calls, &slowest), 3) << line;
    EXPECT_EQ(rc, kDeviceFailure) << "after " << calls << " calls";
    EXPECT_LE(slowest, kMargin.count());
}

} // namespace
} // namespace qpm::serial::rfc2217
