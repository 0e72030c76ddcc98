// The RFC 2217 driver against both servers it is tested with, ser2net and pyserial's own server
// (tests/rfc2217/pyserial_server.py), each on a pseudo-terminal on 127.0.0.1:
//
// - one request (61h, one SET-BAUDRATE query) through the driver beside the least client that
//   sends the same bytes and reads the answer, with nothing else (goal: within 1.1 times);
// - the round trips each function code costs per driver call, counted by a relay between the
//   driver and the server: a turn is what the driver sends after the server last spoke (goal:
//   one per call that needs the server, none extra).
#include "least_client.h"
#include "rfc2217/pyserial_process.h"
#include "ser2net_server.h"
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qpm::serial;
using Bytes = std::vector<std::uint8_t>;

// The static is built on the first call, so a run that asks only for ser2net does not start this
// server; once started, it serves the later benchmarks until the program ends.
qpm::serial::rfc2217::testing::PyserialServer& pyserial() {
    static qpm::serial::rfc2217::testing::PyserialServer server;
    return server;
}

// The server of a benchmark: 0 ser2net, 1 pyserial. Empty `why` when it runs.
std::uint16_t serverPort(int which, std::string& why) {
    // `why` carries the result here, so callers test it before they use the port number.
    if (which == 0) {
        why = qvbench::sharedSer2net().error();
        return qvbench::sharedSer2net().port();
    }
    why = pyserial().error();
    return pyserial().port();
}

const char* serverName(int which) {
    return which == 0 ? "ser2net" : "pyserial";
}

// ---- One request: the driver beside the least client ----------------------------------------

void BM_DriverQuery(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    std::string why;
    const std::uint16_t port = serverPort(which, why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const auto device = rfc2217::makeDevice("127.0.0.1", port);
    // An earlier benchmark's client may have left only just before this, so the open goes through
    // the helper that retries.
    const std::unique_ptr<Port> driver = qvbench::openWhenFree(*device);
    if (!driver) {
        state.SkipWithError("the driver cannot open the port");
        return;
    }
    qvbench::driverRateQueries(state, *driver);
    state.SetLabel(std::string("61h through the driver against ") + serverName(which));
}

// Runs against the same server process as BM_DriverQuery, which leaves the client's own work as
// the difference between the two times. `pending` is filled by reference during the start and
// handed on to the loop, so nothing left in it by the first step is lost to the second.
void BM_LeastClientQuery(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    std::string why;
    const std::uint16_t port = serverPort(which, why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int fd = qvbench::connectLoopback(port);
    Bytes pending;
    if (!qvbench::startLeastClient(fd, pending)) {
        // A failed connection and a server that does not answer both end here, so the descriptor
        // may be negative and is closed only when it is real.
        if (fd >= 0) {
            ::close(fd);
        }
        state.SkipWithError("the server does not answer a bare client");
        return;
    }
    qvbench::leastClientQueries(state, fd, pending);
    ::close(fd);
    state.SetLabel(std::string("the query alone against ") + serverName(which));
}

// ---- Round trips per call ---------------------------------------------------------------------

// Relays one connection between the driver and the server and counts the driver's turns.
class TurnCounter {
  public:
    // The address leaves the port at 0, so the kernel picks a free one and getsockname reads it
    // back. Listening starts before the port is published, so a driver that connects before the
    // thread reaches accept waits in the backlog. If a step fails, port_ stays 0 and no thread
    // starts.
    explicit TurnCounter(std::uint16_t target) : target_(target) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
            ::listen(listener_, 1) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
            port_ = ntohs(a.sin_port);
            thread_ = std::thread([this] { relay(); });
        }
    }
    // The thread still uses the listener, so it is joined before the listener closes. Inside the
    // relay loop the flag is noticed within one 100 ms poll; a relay still waiting for its client
    // first sits out the rest of its 10 seconds.
    ~TurnCounter() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    long turns() const { return turns_; }

  private:
    void relay() {
        pollfd p{listener_, POLLIN, 0};
        // The wait is bounded so that a driver that never connects cannot hold the destructor's
        // join for good.
        if (::poll(&p, 1, 10000) <= 0) {
            return;
        }
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = qvbench::connectLoopback(target_);
        // Starting as true makes the driver's first bytes a turn. If the driver sends twice, the
        // server answers and the driver sends again, that is two turns, not three.
        bool serverSpoke = true;
        while (!stop_ && client >= 0 && server >= 0) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 100) <= 0) {
                continue;
            }
            std::array<std::uint8_t, 4096> buffer{};
            // The driver's side is handled first: when its bytes and an answer are ready in the
            // same pass, the bytes still belong to the turn before that answer.
            if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
                const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
                if (n <= 0 ||
                    !qvbench::sendAll(server, buffer.data(), static_cast<std::size_t>(n))) {
                    break;
                }
                // The answer has to come back through this same thread, so the turn is counted
                // before the driver can see the reply to it. A call that waits for its answer is
                // therefore in turns() by the time it returns.
                if (serverSpoke) {
                    ++turns_;
                    serverSpoke = false;
                }
            }
            if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
                const ssize_t n = ::recv(server, buffer.data(), buffer.size(), 0);
                if (n <= 0 ||
                    !qvbench::sendAll(client, buffer.data(), static_cast<std::size_t>(n))) {
                    break;
                }
                serverSpoke = true;
            }
        }
        for (const int fd : {client, server}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    std::uint16_t target_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    // Written by the relay thread and read by the benchmark thread while the relay runs, hence
    // atomic.
    std::atomic<long> turns_{0};
    std::thread thread_;
};

// Only the two flag bytes vary; the rest is the same in both packets of the 53h row, so
// flowReplace going from 0x43 to 0x40 is the only change between its calls.
Bytes dcb(std::uint8_t hndShake, std::uint8_t flowReplace) {
    return {0x70, 0x17, 0x70, 0x17, hndShake, flowReplace, 0x02, 0, 0, 0x11, 0x13};
}

// A function code and two parameter packets that each change something, used in turn.
struct Call {
    const char* what;
    std::uint8_t function;
    Bytes first, second;
    std::size_t dataLength;
};

// A row's index is the benchmark's second argument, and roundTripArgs takes the row count from
// here, so a new row is measured without further registration. Rates are low byte first: 0x80,
// 0x25 is 0x2580, or 9600, and 0x00, 0x4B is 19200. Rows that only read have empty packets and a
// dataLength for the answer.
const std::vector<Call>& calls() {
    static const std::vector<Call> all = {
        {"41h", fn::kSetBitRate, {0x80, 0x25}, {0x00, 0x4B}, 0},
        {"61h", fn::kGetBitRate, {}, {}, 2},
        {"43h", fn::kExtSetBitRate, {0x80, 0x25, 0, 0, 0}, {0x00, 0x4B, 0, 0, 0}, 0},
        {"63h", fn::kExtGetBitRate, {}, {}, 12},
        {"42h", fn::kSetLineCtrl, {8, 0, 0, 0}, {8, 0, 2, 0}, 0},
        {"62h", fn::kGetLineCtrl, {}, {}, 4},
        {"4Bh/45h", fn::kSetBreakOn, {}, {}, 2},
        {"46h", fn::kSetModemCtrl, {0x00, 0xFC}, {0x03, 0xFF}, 2},
        {"47h/48h", fn::kStopTransmit, {}, {}, 0},
        {"53h", fn::kSetDcbInfo, dcb(0x01, 0x43), dcb(0x01, 0x40), 0},
    };
    return all;
}

void BM_RoundTripsPerCall(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const Call& call = calls()[static_cast<std::size_t>(state.range(1))];
    // Set before any of the skips, so a skipped row still says which call and server it stands
    // for.
    state.SetLabel(std::string(call.what) + " against " + serverName(which));
    std::string why;
    const std::uint16_t port = serverPort(which, why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    if (which == 0 && call.function == fn::kSetModemCtrl) {
        state.SkipWithError("ser2net answers no DTR or RTS on a pseudo-terminal");
        return;
    }
    if (which == 0 && call.function == fn::kSetBreakOn) {
        state.SkipWithError("ser2net keeps break off on a pseudo-terminal (87)");
        return;
    }
    // Declared before the driver, so it is destroyed after it and the connection has its relay for
    // the driver's whole life.
    TurnCounter relay(port);
    const auto device = rfc2217::makeDevice("127.0.0.1", relay.port());
    const std::unique_ptr<Port> driver = qvbench::openWhenFree(*device);
    if (!driver) {
        state.SkipWithError("the driver cannot open the port through the relay");
        return;
    }
    // A function paired with its opposite (break on/off, XOFF/XON) alternates the two codes.
    const std::uint8_t other = call.function == fn::kSetBreakOn     ? fn::kSetBreakOff
                               : call.function == fn::kStopTransmit ? fn::kStartTransmit
                                                                    : call.function;
    // Taken after the open, which keeps the turns spent on connecting and negotiating out of the
    // figure.
    const long before = relay.turns();
    long made = 0;
    Bytes data(call.dataLength);
    for (auto _ : state) {
        // The parity of the calls made so far picks both the code and the packet: calls 0, 2, 4
        // use the row's function with `first`, calls 1, 3, 5 use `other` with `second`.
        const bool odd = (made % 2) != 0;
        const std::uint32_t rc =
            driver->ioctl(odd ? other : call.function, odd ? call.second : call.first, data);
        if (rc != kOk) {
            state.SkipWithError(("the call answered " + std::to_string(rc)).c_str());
            break;
        }
        ++made;
    }
    // 20 calls that took 20 turns give 1.0, and calls answered without the server give 0. The test
    // on `made` avoids dividing by zero when the first call fails.
    state.counters["round_trips"] =
        made > 0 ? static_cast<double>(relay.turns() - before) / static_cast<double>(made) : 0;
    (void)driver->close();
}

void roundTripArgs(benchmark::internal::Benchmark* b) {
    // Two servers by ten rows give 20 pairs, the server varying slowest.
    for (int which = 0; which < 2; ++which) {
        for (int call = 0; call < static_cast<int>(calls().size()); ++call) {
            b->Args({which, call});
        }
    }
}

BENCHMARK(BM_DriverQuery)->Arg(0)->Arg(1)->MinTime(0.5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeastClientQuery)->Arg(0)->Arg(1)->MinTime(0.5)->Unit(benchmark::kMicrosecond);
// A fixed, even count sends each packet ten times and ends on the second of the pair, so the break
// row finishes with break off and the XOFF row with XON.
BENCHMARK(BM_RoundTripsPerCall)
    ->Apply(roundTripArgs)
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
