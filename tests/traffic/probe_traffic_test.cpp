// The probe's traffic rows: on timed simulated ports every honoured rate and framing carries the
// pattern and the negative control sees damage; a port that reads back a rate it does not make
// is caught as claiming but not doing it.
#include "dos/devices.h"
#include "probe/probe.h"
#include "probe/traffic_rows.h"
#include "serial/packets.h"
#include "serial/sim/sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace qpm::probe {
namespace {

using serial::sim::Options;
using Wiring = Options::Wiring;

// A session that takes 41h and 43h without passing them on and reads back the rate it was asked: it
// claims every rate and keeps making the one it has.
class RateClaimingPort final : public serial::Port {
  public:
    explicit RateClaimingPort(std::unique_ptr<serial::Port> inner) : inner_(std::move(inner)) {}
    serial::Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                         std::span<std::uint8_t> data) override {
        // A packet too short to hold a rate is not claimed but goes to the inner port, which gives
        // its own answer.
        if ((function == serial::fn::kSetBitRate || function == serial::fn::kExtSetBitRate) &&
            parm.size() >= 2) {
            // The low byte comes first: 0x80 0x25 gives 0x2580, which is 9600. The inner port
            // never sees the request, so its real rate stays as it was.
            claimed_ = static_cast<std::uint16_t>(parm[0] | (parm[1] << 8));
            return serial::kOk;
        }
        // The inner port answers first, so the packet is complete and errors are its own; only the
        // rate bytes are then replaced.
        serial::Result rc = inner_->ioctl(function, parm, data);
        // Zero means that this session has not been asked for a rate yet, and the inner port's
        // answer stands.
        if (rc.ok() && claimed_ != 0 && data.size() >= 2 &&
            (function == serial::fn::kGetBitRate || function == serial::fn::kExtGetBitRate)) {
            data[0] = static_cast<std::uint8_t>(claimed_ & 0xFF);
            data[1] = static_cast<std::uint8_t>(claimed_ >> 8);
            // The claim has only 16 bits, so the next higher byte of the wider answer is cleared;
            // one left over from the real rate would spoil the claim.
            if (function == serial::fn::kExtGetBitRate && data.size() >= 3) {
                data[2] = 0;
            }
        }
        return rc;
    }
    serial::Result close() override { return inner_->close(); }
    // Data goes through untouched, at the rate the inner port really makes. That is how traffic
    // can expose a claim that the queries confirm.
    std::uint32_t write(std::span<const std::uint8_t> bytes, std::size_t& written) override {
        return inner_->write(bytes, written);
    }
    std::uint32_t read(std::span<std::uint8_t> into, std::size_t& got) override {
        return inner_->read(into, got);
    }

  private:
    std::unique_ptr<serial::Port> inner_;
    // Belongs to the session: a port opened anew starts without a claim.
    std::uint16_t claimed_ = 0;
};

// Puts a claiming port around each session that the inner device opens.
class RateClaimingDevice final : public serial::Device {
  public:
    explicit RateClaimingDevice(std::unique_ptr<serial::Device> inner) : inner_(std::move(inner)) {}
    serial::OpenResult open() override {
        serial::OpenResult r = inner_->open();
        // A failed open has no port to wrap and is passed on as it is.
        if (r.port) {
            r.port = std::make_unique<RateClaimingPort>(std::move(r.port));
        }
        return r;
    }

  private:
    std::unique_ptr<serial::Device> inner_;
};

// The simulated ports' clock, moved on by the traffic runs' pauses.
struct VirtualTime {
    // The clock made below reads this field through a pointer, so the object must stay in place
    // and outlive the bench; the tests declare it first.
    std::int64_t ns = 1'000'000'000;
    serial::sim::BenchClock clock() {
        return [this] { return ns; };
    }
};

// Probes COM1 and then adds the traffic rows to the same report. A peer of 0 stands for a
// loopback. Both steps move the one virtual clock, so their pauses cost no real time.
Report probeWithTraffic(int peer, VirtualTime& time) {
    ProbeSettings settings;
    settings.com = 1;
    settings.secondEnd = peer != 0 ? SecondEnd::kPeer : SecondEnd::kLoop;
    settings.peer = peer;
    settings.pause = [&time](std::chrono::milliseconds d) { time.ns += d.count() * 1000000; };
    Report report = probePort(settings);
    TrafficChecks checks;
    checks.com = 1;
    checks.peer = peer;
    // The same count of nanoseconds that drives the simulated ports, so the measured rates agree
    // with the line's.
    checks.now = [&time] {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(time.ns));
    };
    checks.sleep = [&time](std::chrono::microseconds d) { time.ns += d.count() * 1000; };
    addTrafficRows(report, checks);
    return report;
}

// The pointers lead into the report, which must outlive them and gain no rows meanwhile.
std::vector<const Row*> trafficRows(const Report& report, const char* name) {
    std::vector<const Row*> rows;
    for (const Row& row : report.rows) {
        if (row.name == name) {
            rows.push_back(&row);
        }
    }
    return rows;
}

TEST(ProbeTraffic, TimedPortsCarryEveryHonouredSettingAndTheControlSeesDamage) {
    VirtualTime time;
    serial::sim::Bench bench(time.clock());
    dos::setDevice(1, bench.makeDevice(1, Options{Wiring::kPeer, 2, {}, true}));
    dos::setDevice(2, bench.makeDevice(2, Options{Wiring::kPeer, 1, {}, true}));
    const Report report = probeWithTraffic(2, time);
    // Done before the first ASSERT, which could leave the test early with devices of a destroyed
    // bench still registered.
    dos::resetDevices();
    const auto control = trafficRows(report, "traffic check");
    ASSERT_EQ(control.size(), 1U);
    EXPECT_EQ(control.front()->verdict, Verdict::kHonoured) << control.front()->detail;
    const auto runs = trafficRows(report, "traffic");
    ASSERT_GE(runs.size(), 4U);
    // Rows for both the rate (41h) and the framing (42h) must exist, or the loop below could pass
    // without having seen one of the kinds.
    EXPECT_TRUE(
        std::any_of(runs.begin(), runs.end(), [](const Row* r) { return r->function == 0x41; }));
    EXPECT_TRUE(
        std::any_of(runs.begin(), runs.end(), [](const Row* r) { return r->function == 0x42; }));
    for (const Row* row : runs) {
        EXPECT_EQ(row->verdict, Verdict::kHonoured) << row->tried << ": " << row->detail;
    }
    EXPECT_TRUE(report.notRestored.empty());
}

TEST(ProbeTraffic, ARateReadBackButNotMadeClaimsButDoesNot) {
    VirtualTime time;
    serial::sim::Bench bench(time.clock());
    // Only COM1 claims falsely. COM2 really changes its rate, so the two ends disagree on the
    // line.
    dos::setDevice(1, std::make_unique<RateClaimingDevice>(
                          bench.makeDevice(1, Options{Wiring::kPeer, 2, {}, true})));
    dos::setDevice(2, bench.makeDevice(2, Options{Wiring::kPeer, 1, {}, true}));
    const Report report = probeWithTraffic(2, time);
    for (const std::string& line : report.notRestored) {
        ADD_FAILURE() << "not restored: " << line;
    }
    dos::resetDevices();
    // Shows that at least one row was judged; without it the test would pass on a report with no
    // matching rows.
    bool caught = false;
    for (const Row* row : trafficRows(report, "traffic")) {
        // A claim of the rate that the port already makes would be true, so the 9600 8N1 row is
        // not held to this verdict.
        if (row->function == 0x41 && row->tried != "9600 8N1") {
            EXPECT_EQ(row->verdict, Verdict::kClaimsButDoesNot) << row->tried;
            caught = true;
        }
    }
    EXPECT_TRUE(caught);
    // The false claim by itself does not change the exit status; settings that were not put back
    // do.
    EXPECT_EQ(exitStatusOf(report), report.notRestored.empty() ? kExitFound : kExitNotRestored);
}

} // namespace
} // namespace qpm::probe
