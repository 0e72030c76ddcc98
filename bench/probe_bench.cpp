// quorvel --probe: a full probe of a local port (goal: under a second), the round trips of a
// remote one (goal: no more than requests), and a lab of 64 pseudo-terminals behind one ser2net
// probed in parallel (goal: under twice the time of one).
#include "pty.h"
#include "ser2net_server.h"

#include "dos/devices.h"
#include "probe/probe.h"
#include "serial/rfc2217/rfc2217.h"
#include "serial/sim/sim.h"
#include "serial/tty/tty.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

qpm::probe::Report probeComOne() {
    qpm::probe::ProbeSettings s;
    s.com = 1;
    return qpm::probe::probePort(s);
}

// 0: the simulated port; 1: a pseudo-terminal through the termios driver.
void BM_ProbeLocal(benchmark::State& state) {
    qpm::serial::sim::Bench bench;
    qvbench::Pty pty;
    qpm::dos::resetDevices();
    if (state.range(0) == 0) {
        qpm::dos::setDevice(1, bench.makeDevice(1, {}));
    } else {
        qpm::dos::setDevice(1, qpm::serial::tty::makeDevice(pty.path()));
    }
    int requests = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        const auto report = probeComOne();
        state.SetIterationTime(seconds(started));
        requests = report.requests;
        if (!report.probed()) {
            state.SkipWithError(report.openProblem.c_str());
            break;
        }
    }
    state.counters["requests"] = requests;
    qpm::dos::resetDevices();
}
BENCHMARK(BM_ProbeLocal)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A TCP relay between the driver and the server that counts round trips: each time the client
// speaks again after the server has, it has waited for an answer.
class CountingRelay {
  public:
    explicit CountingRelay(std::uint16_t server) : server_(server) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), size);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~CountingRelay() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    int roundTrips() const { return roundTrips_; }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int client = ::accept(listener_, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(server_);
            // Each piece goes on at once, as it came: the relay adds no waits of its own.
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                relay(client, server);
            }
            ::close(server);
            ::close(client);
        }
    }
    void relay(int client, int server) {
        bool serverSpokeLast = true;
        char buffer[4096];
        while (!stop_) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) {
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                if ((p[i].revents & (POLLIN | POLLHUP)) == 0) {
                    continue;
                }
                const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    return;
                }
                // ser2net writes an answer in two pieces now and then; acknowledged at once, as
                // the driver does, the second is not held back by Nagle's algorithm.
                const int quick = 1;
                ::setsockopt(p[i].fd, IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick);
                if (i == 0 && serverSpokeLast) {
                    ++roundTrips_;
                }
                serverSpokeLast = i == 1;
                (void)!::write(i == 0 ? server : client, buffer, static_cast<std::size_t>(n));
            }
        }
    }

    std::uint16_t server_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> roundTrips_{0};
};

// One full probe of a pseudo-terminal behind ser2net, through the relay: its round trips beside
// its requests (counters), and its time.
void BM_ProbeRemote(benchmark::State& state) {
    qvbench::Ser2net server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    CountingRelay relay(server.port());
    qpm::dos::resetDevices();
    qpm::dos::setDevice(1, qpm::serial::rfc2217::makeDevice("127.0.0.1", relay.port()));
    int requests = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        const auto report = probeComOne();
        state.SetIterationTime(seconds(started));
        requests += report.requests;
        if (!report.probed()) {
            state.SkipWithError(report.openProblem.c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // ser2net lets the port go
    }
    state.counters["requests"] = requests;
    state.counters["round_trips"] = relay.roundTrips();
    qpm::dos::resetDevices();
}
BENCHMARK(BM_ProbeRemote)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// `quorvel --probe` of N pseudo-terminals behind one ser2net, one child process each.
void BM_ProbeLab(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    qvbench::Ser2net server(n);
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    std::string command = QV_QUORVEL_EXE " --probe";
    for (int i = 0; i < n; ++i) {
        command += " rfc2217://127.0.0.1:" + std::to_string(server.port(i));
    }
    command += " >/dev/null 2>&1";
    for (auto _ : state) {
        const auto started = Clock::now();
        const int status = std::system(command.c_str());
        state.SetIterationTime(seconds(started));
        if (status != 0) {
            state.SkipWithError(("quorvel --probe exit status " + std::to_string(status)).c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}
BENCHMARK(BM_ProbeLab)
    ->Arg(1)
    ->Arg(64)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
