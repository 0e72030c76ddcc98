// A traffic run through the control-program services on simulated ports that keep time, in
// virtual time: the line's ceiling reached, flow control holding a slow reader's sender, losses
// counted without it, damage from a far end at another rate, and both ends put back.
#include "dos/devices.h"
#include "serial/packets.h"
#include "serial/sim/sim.h"
#include "traffic/traffic_report.h"
#include "traffic/traffic_run.h"

#include "qpm/devioctl.h"
#include "qpm/pmdos.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

namespace qpm::traffic {
namespace {

using serial::sim::Options;
using Wiring = Options::Wiring;
using namespace std::chrono;

// COM1 and COM2 on a null-modem cable, COM3 with a loopback plug, all keeping time on a clock
// that moves only when the run sleeps.
class VirtualBench {
  public:
    // The clock reads now_ through this, which is why the class cannot be copied.
    VirtualBench() : bench_([this] { return now_; }) {
        dos::setDevice(1, bench_.makeDevice(1, Options{Wiring::kPeer, 2, {}, true}));
        dos::setDevice(2, bench_.makeDevice(2, Options{Wiring::kPeer, 1, {}, true}));
        dos::setDevice(3, bench_.makeDevice(3, Options{Wiring::kLoop, 0, {}, true}));
    }
    // Runs before the members are destroyed, so no device stays registered after its bench has
    // gone.
    ~VirtualBench() { dos::resetDevices(); }
    VirtualBench(const VirtualBench&) = delete;
    VirtualBench& operator=(const VirtualBench&) = delete;

    // The callbacks point back to this bench, so the settings must not outlive it.
    TrafficSettings settings(int com, int peer) {
        TrafficSettings s;
        s.com = com;
        s.peer = peer;
        s.duration = seconds(2);
        s.now = [this] { return steady_clock::time_point(nanoseconds(now_)); };
        // Nothing else moves the clock: a run of two seconds ends as soon as its sleeps add up to
        // that, without real waiting.
        s.sleep = [this](microseconds d) { now_ += duration_cast<nanoseconds>(d).count(); };
        return s;
    }

    // The rate, line and device control block of COMn, as hex of their queries.
    std::string settingsOf(int com) {
        HFILE h = 0;
        ULONG action = 0;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so needs a void
        // function.
        EXPECT_EQ(
            DosOpen(("COM" + std::to_string(com)).c_str(), &h, &action, 0, 0, 1, 0x42, nullptr),
            NO_ERROR);
        std::string text;
        for (const ULONG fn : {ASYNC_GETBAUDRATE, ASYNC_GETLINECTRL, ASYNC_GETDCBINFO}) {
            // Cleared for each query, so bytes that a shorter answer leaves alone stay 0 and two
            // readings of the same settings give the same text.
            std::array<std::uint8_t, 11> data{};
            ULONG parmLen = 0;
            ULONG dataLen = data.size();
            EXPECT_EQ(DosDevIOCtl(h, IOCTL_ASYNC, fn, nullptr, 0, &parmLen, data.data(), dataLen,
                                  &dataLen),
                      NO_ERROR);
            // Each byte is written in decimal: a rate of 9600 begins "128,37,".
            for (const std::uint8_t b : data) {
                text += std::to_string(b) + ",";
            }
        }
        DosClose(h);
        return text;
    }

    // Uses a session of its own and closes it, so the caller relies on the port keeping the rate
    // until the run opens it. A failed ASSERT leaves this helper but not the calling test.
    void setRate(int com, std::uint16_t rate) {
        HFILE h = 0;
        ULONG action = 0;
        ASSERT_EQ(
            DosOpen(("COM" + std::to_string(com)).c_str(), &h, &action, 0, 0, 1, 0x42, nullptr),
            NO_ERROR);
        // Low byte first: 19200 is 0x4B00 and goes out as 0x00 0x4B.
        std::array<std::uint8_t, 2> parm{static_cast<std::uint8_t>(rate & 0xFF),
                                         static_cast<std::uint8_t>(rate >> 8)};
        ULONG parmLen = parm.size();
        ULONG dataLen = 0;
        ASSERT_EQ(DosDevIOCtl(h, IOCTL_ASYNC, ASYNC_SETBAUDRATE, parm.data(), parmLen, &parmLen,
                              nullptr, 0, &dataLen),
                  NO_ERROR);
        DosClose(h);
    }

  private:
    // Declared before bench_, so it has its value before the bench can ask for the time.
    std::int64_t now_ = 5'000'000'000;
    serial::sim::Bench bench_;
};

// One run and what it must show. A peer of 0 means a loopback, which has a single direction;
// expectLoss and expectPause apply to each direction.
struct RunCase {
    std::string name;
    int com, peer;
    std::optional<double> rate;
    std::optional<Frame> frame;
    Flow flow;
    std::optional<milliseconds> slowReader;
    bool expectLoss;
    bool expectPause;
};
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class TimedTraffic : public ::testing::TestWithParam<RunCase> {};

TEST_P(TimedTraffic, CarriesWhatTheLineShouldAndPutsBothEndsBack) {
    const RunCase& c = GetParam();
    VirtualBench bench;
    // Read before the run changes anything, to compare with the same queries afterwards.
    const std::string before1 = bench.settingsOf(c.com);
    const std::string before2 = c.peer != 0 ? bench.settingsOf(c.peer) : "";
    TrafficSettings s = bench.settings(c.com, c.peer);
    s.line.rate = c.rate;
    s.line.frame = c.frame;
    s.line.flow = c.flow;
    s.slowReader = c.slowReader;
    const TrafficReport report = runTraffic(s);
    ASSERT_TRUE(report.failedStep.empty()) << report.failedStep;
    ASSERT_EQ(report.directions.size(), c.peer != 0 ? 2U : 1U);
    for (const Direction& d : report.directions) {
        SCOPED_TRACE(d.from + " -> " + d.to);
        // Without this, a run that sent nothing would pass the sums below.
        EXPECT_GT(d.sent, 0U);
        // The counts are unsigned, so a sum of zero means that each of them is zero.
        EXPECT_EQ(d.counts.damaged + d.counts.duplicated + d.counts.outOfOrder, 0U);
        EXPECT_EQ(d.counts.lost != 0, c.expectLoss);
        // Accounts for every byte sent: it arrived in order or it is counted as lost.
        EXPECT_EQ(d.counts.inOrder + d.counts.lost, d.sent);
        EXPECT_EQ(d.senderPaused, c.expectPause);
        // A slow reader keeps the rate below the ceiling, so only the other runs must come within
        // 1% of it. At 9600 7E2 a byte takes 1 + 7 + 1 + 2 = 11 bits, which allows about 873 bytes
        // per second.
        if (!c.slowReader) {
            EXPECT_NEAR(d.bytesPerSecond(), d.ceiling, 0.01 * d.ceiling);
        }
    }
    // The loss must also show in the driver's own error word, at both ends, since both receive.
    if (c.expectLoss) {
        for (const EndReport& e : report.ends) {
            EXPECT_NE(e.comError & serial::com_error::kRxQueueOverrun, 0) << e.name;
        }
    }
    // Holds for the losing case too: bytes lost to a slow reader without flow control do not make
    // the run a failure.
    EXPECT_TRUE(report.carriedEverything());
    EXPECT_EQ(exitStatus(report), 0);
    EXPECT_TRUE(report.putBack);
    // Asks the ports themselves instead of relying on the report's putBack.
    EXPECT_EQ(bench.settingsOf(c.com), before1);
    if (c.peer != 0) {
        EXPECT_EQ(bench.settingsOf(c.peer), before2);
    }
}

const Frame k7E2{7, serial::parity::kEven, serial::stop_bits::kTwo};

// The three slow-reader cases differ only in flow control and its expected effect: with RTS/CTS or
// XON/XOFF the sender pauses and nothing is lost, without either it runs on and bytes are lost.
INSTANTIATE_TEST_SUITE_P(
    Runs, TimedTraffic,
    ::testing::Values(
        RunCase{"PairAt57600BothWays", 1, 2, 57600.0, {}, Flow::kNone, {}, false, false},
        RunCase{"LoopAt9600_7E2", 3, 0, 9600.0, k7E2, Flow::kNone, {}, false, false},
        RunCase{"SlowReaderHeldByRtsCts",
                1,
                2,
                57600.0,
                {},
                Flow::kRtsCts,
                milliseconds(300),
                false,
                true},
        RunCase{"SlowReaderHeldByXonXoff",
                1,
                2,
                57600.0,
                {},
                Flow::kXonXoff,
                milliseconds(300),
                false,
                true},
        RunCase{"SlowReaderWithoutFlowControlLoses",
                1,
                2,
                57600.0,
                {},
                Flow::kNone,
                milliseconds(300),
                true,
                false}),
    [](const auto& tested) { return tested.param.name; });

// The negative control: a far end at another rate must show damage, or the check proves nothing.
TEST(TimedTraffic, AFarEndAtAnotherRateShowsDamage) {
    VirtualBench bench;
    // The run is given no rate, so this difference stays: a bit lasts about 104 microseconds at
    // one end and 52 at the other.
    bench.setRate(1, 9600);
    bench.setRate(2, 19200);
    const TrafficReport report = runTraffic(bench.settings(1, 2)); // each end keeps its rate
    ASSERT_EQ(report.directions.size(), 2U);
    // Each end misreads the other, so both directions must show it.
    for (const Direction& d : report.directions) {
        EXPECT_FALSE(d.counts.whole()) << d.from;
    }
    EXPECT_FALSE(report.carriedEverything());
    // Damage gives 1, unlike the expected loss above, which gives 0.
    EXPECT_EQ(exitStatus(report), 1);
    EXPECT_NE(toJson(report).find("\"carried_everything\":false"), std::string::npos);
}

TEST(TimedTraffic, AnEndThatCannotBeOpenedIsReported) {
    VirtualBench bench;
    TrafficSettings s = bench.settings(4, 0); // no device behind COM4
    const TrafficReport report = runTraffic(s);
    // The error of the failed open is kept in the report, and exit status 3 tells this case from a
    // run that found damage.
    EXPECT_EQ(report.openRc, ERROR_OPEN_FAILED);
    EXPECT_EQ(exitStatus(report), 3);
}

} // namespace
} // namespace qpm::traffic
