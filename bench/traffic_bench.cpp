// quorvel --traffic's own cost: its throughput against the line's ceiling and the share of a core
// it takes on simulated ports that keep time (57600 bit/s, their top rate, both directions), and
// on a pseudo-terminal pair beside a bare write/read loop through the same relay in the same run.
// One iteration is one run of a second; the figures are counters.
#include "dos/devices.h"
#include "serial/sim/sim.h"
#include "serial/tty/tty.h"
#include "traffic/traffic_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono;
using qpm::serial::sim::Options;
using Wiring = Options::Wiring;

// RUSAGE_THREAD covers the calling thread alone, so the work of PtyCable's relay thread stays out
// of the CPU share. User and system time are added: 1 s and 200000 µs make 1.2.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

qpm::traffic::TrafficSettings settingsFor(int com, int peer) {
    qpm::traffic::TrafficSettings s;
    s.com = com;
    s.peer = peer;
    s.duration = seconds(1);
    // Waits are real sleeps, so the time spent idle shows up in the wall time but not in the CPU
    // time.
    s.sleep = [](microseconds d) { std::this_thread::sleep_for(d); };
    return s;
}

void report(benchmark::State& state, const qpm::traffic::TrafficReport& r, double cpu,
            double wall) {
    // A failed run has no meaningful figures, so it sets no counters. Whichever of the two texts
    // is empty adds nothing to the message.
    if (!r.failedStep.empty() || !r.dataError.empty()) {
        state.SkipWithError((r.failedStep + r.dataError).c_str());
        return;
    }
    // Starts above any real ratio so that the first direction replaces it; the slowest direction
    // then decides, 0.98 and 0.91 giving 0.91. The byte rate is instead the sum of the directions.
    double ofCeiling = 1e9;
    double bytesPerSecond = 0;
    for (const auto& d : r.directions) {
        ofCeiling = std::min(ofCeiling, d.ceiling > 0 ? d.bytesPerSecond() / d.ceiling : 0);
        bytesPerSecond += d.bytesPerSecond();
        if (!d.counts.whole()) {
            state.SkipWithError("the line did not carry the pattern whole");
        }
    }
    state.counters["of_ceiling"] = ofCeiling;
    state.counters["bytes_per_second"] = bytesPerSecond;
    // 0.05 s of CPU over 1.25 s of wall time is a share of 0.04 of one core.
    state.counters["cpu_share"] = cpu / wall;
}

void BM_TrafficTimedSim57600(benchmark::State& state) {
    for (auto _ : state) {
        qpm::serial::sim::Bench bench;
        // Each port names the other as its peer, which is what joins the two; both must be set
        // before the run.
        qpm::dos::setDevice(1, bench.makeDevice(1, Options{Wiring::kPeer, 2, {}, true}));
        qpm::dos::setDevice(2, bench.makeDevice(2, Options{Wiring::kPeer, 1, {}, true}));
        qpm::traffic::TrafficSettings s = settingsFor(1, 2);
        s.line.rate = 57600;
        const double cpu0 = cpuSeconds();
        const auto t0 = steady_clock::now();
        const qpm::traffic::TrafficReport r = qpm::traffic::runTraffic(s);
        const double wall = duration<double>(steady_clock::now() - t0).count();
        report(state, r, cpuSeconds() - cpu0, wall);
        // The devices are taken out of the table while the bench that made them still exists,
        // since `bench` goes at the end of this iteration.
        qpm::dos::resetDevices();
    }
}
// The run mostly sleeps, so the time reported is real time; CPU time would show only a fraction of
// the second.
BENCHMARK(BM_TrafficTimedSim57600)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Two pseudo-terminals joined by a relay thread, as a null-modem cable joins two ports.
class PtyCable {
  public:
    PtyCable() {
        for (auto& end : ends_) {
            // <pty.h> is the benchmarks' own here: the master made by hand.
            end.master = ::posix_openpt(O_RDWR | O_NOCTTY);
            // The slave side cannot be opened until these calls succeed. On a failure the
            // constructor returns with no relay thread, which the destructor allows for through
            // joinable().
            if (end.master < 0 || ::grantpt(end.master) != 0 || ::unlockpt(end.master) != 0) {
                return;
            }
            // ptsname returns storage that its next call may overwrite, so the name is copied into
            // the string before the other end is made.
            end.path = ::ptsname(end.master);
        }
        relay_ = std::thread([this] { run(); });
    }
    // The thread polls the masters, so it is stopped and joined, within about one 20 ms poll,
    // before they close.
    ~PtyCable() {
        stop_ = true;
        if (relay_.joinable()) {
            relay_.join();
        }
        for (auto& end : ends_) {
            ::close(end.master);
        }
    }
    PtyCable(const PtyCable&) = delete;
    PtyCable& operator=(const PtyCable&) = delete;
    const std::string& path(int i) const { return ends_[static_cast<std::size_t>(i)].path; }

  private:
    struct End {
        int master = -1;
        std::string path;
    };
    // Never blocks: each direction keeps what the other master could not take yet, and reads
    // again only once that is gone, so a full terminal slows the cable instead of holding it.
    void run() {
        for (const auto& end : ends_) {
            ::fcntl(end.master, F_SETFL, ::fcntl(end.master, F_GETFL) | O_NONBLOCK);
        }
        std::array<std::vector<std::uint8_t>, 2> pending; // [i]: read from i, for 1 - i
        std::vector<std::uint8_t> buffer(4096);
        while (!stop_) {
            pollfd p[2]{};
            for (int i = 0; i < 2; ++i) {
                p[i].fd = ends_[static_cast<std::size_t>(i)].master;
                // Asks only for what can be used now. With 4096 bytes held from master 0, it is
                // not polled for input while master 1 is polled for room; if master 1 takes 1000,
                // the other 3096 wait for the next pass and master 0 stays unread.
                p[i].events = static_cast<short>(
                    (pending[static_cast<std::size_t>(i)].empty() ? POLLIN : 0) |
                    (pending[static_cast<std::size_t>(1 - i)].empty() ? 0 : POLLOUT));
            }
            if (::poll(p, 2, 20) <= 0) {
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                auto& mine = pending[static_cast<std::size_t>(i)];
                auto& theirs = pending[static_cast<std::size_t>(1 - i)];
                // Output goes first, so room made in the other direction can be refilled in the
                // same pass. A short write drops only the part that was taken, and a failed one
                // keeps everything for a retry.
                if ((p[i].revents & POLLOUT) != 0 && !theirs.empty()) {
                    const ssize_t w = ::write(p[i].fd, theirs.data(), theirs.size());
                    if (w > 0) {
                        theirs.erase(theirs.begin(), theirs.begin() + w);
                    }
                }
                if ((p[i].revents & POLLIN) != 0 && mine.empty()) {
                    const ssize_t n = ::read(p[i].fd, buffer.data(), buffer.size());
                    // A failed read leaves the buffer empty and the loop running, so the cable
                    // outlives a port that is closed and opened again.
                    if (n > 0) {
                        mine.assign(buffer.begin(), buffer.begin() + n);
                    }
                }
            }
        }
    }
    std::array<End, 2> ends_;
    std::atomic<bool> stop_{false};
    std::thread relay_;
};

void BM_TrafficPtyPair(benchmark::State& state) {
    for (auto _ : state) {
        PtyCable cable;
        qpm::dos::setDevice(1, qpm::serial::tty::makeDevice(cable.path(0)));
        qpm::dos::setDevice(2, qpm::serial::tty::makeDevice(cable.path(1)));
        const double cpu0 = cpuSeconds();
        const auto t0 = steady_clock::now();
        const qpm::traffic::TrafficReport r = qpm::traffic::runTraffic(settingsFor(1, 2));
        const double wall = duration<double>(steady_clock::now() - t0).count();
        report(state, r, cpuSeconds() - cpu0, wall);
        // Done before the cable's destructor closes the masters under the two terminals.
        qpm::dos::resetDevices();
    }
}
BENCHMARK(BM_TrafficPtyPair)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor of the pty figure: the same cable, written and read by a bare loop for a second.
void BM_BarePtyPairLoop(benchmark::State& state) {
    for (auto _ : state) {
        PtyCable cable;
        std::array<int, 2> fd{};
        for (int i = 0; i < 2; ++i) {
            fd[static_cast<std::size_t>(i)] =
                ::open(cable.path(i).c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY);
            // Raw mode on both ends stops the line discipline from echoing, translating or holding
            // back bytes, which would change the count.
            termios t{};
            tcgetattr(fd[static_cast<std::size_t>(i)], &t);
            cfmakeraw(&t);
            tcsetattr(fd[static_cast<std::size_t>(i)], TCSANOW, &t);
        }
        std::vector<std::uint8_t> out(4096, 0x55);
        std::vector<std::uint8_t> in(4096);
        std::uint64_t received = 0;
        const auto t0 = steady_clock::now();
        while (steady_clock::now() - t0 < seconds(1)) {
            bool moved = false;
            for (const int f : fd) {
                // The write stands left of the || so that it runs even when something has already
                // moved; the other way round, the second end's write would be skipped.
                moved = ::write(f, out.data(), out.size()) > 0 || moved;
                const ssize_t n = ::read(f, in.data(), in.size());
                if (n > 0) {
                    // Both ends add to one total, so the figure is the sum of the two directions,
                    // as in report().
                    received += static_cast<std::uint64_t>(n);
                    moved = true;
                }
            }
            // Pausing only when neither end could write or read keeps the loop from spinning on
            // full terminals.
            if (!moved) {
                std::this_thread::sleep_for(microseconds(2000));
            }
        }
        // The last pass may run past the second, so the rate divides by the time really taken.
        const double wall = duration<double>(steady_clock::now() - t0).count();
        state.counters["bytes_per_second"] = static_cast<double>(received) / wall;
        for (const int f : fd) {
            ::close(f);
        }
    }
}
BENCHMARK(BM_BarePtyPairLoop)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
