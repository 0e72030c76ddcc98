/*
 * Puts a simulated port behind a faulty driver as COM1, runs the probe on it, and reads the
 * simulated port directly to show what really changed. install() has to run before settings(),
 * which opens the port that install() keeps in honest_. The faulty device and the probe share one
 * test clock, and the probe's pauses return at once, so its waits take no real time.
 */
#include "probe_test_support.h"

#include "dos/devices.h"
#include "probe/trials.h"

namespace qvtest {

using namespace qpm;

void ProbeOnFakePort::TearDown() {
    dos::resetDevices();
}

void ProbeOnFakePort::install(Fault fault) {
    dos::resetDevices();
    honest_ = bench_.makeDevice(1, {serial::sim::Options::Wiring::kLoop, 0, {}});
    dos::setDevice(1, std::make_unique<LyingDevice>(honest_, fault, clock_, calls_));
}

probe::Report ProbeOnFakePort::probe(bool lines, probe::SecondEnd secondEnd) {
    probe::ProbeSettings s;
    s.com = 1;
    s.device = device_;
    s.lines = lines;
    s.secondEnd = secondEnd;
    s.clock = [clock = clock_] { return clock->now; };
    s.pause = [](std::chrono::milliseconds) {};
    return probe::probePort(s);
}

Settings ProbeOnFakePort::settings() {
    serial::OpenResult opened = honest_->open();
    EXPECT_EQ(opened.rc, serial::kOk);
    Settings read;
    // Each query is paired with its reply's length, because the buffer must have its size before
    // the call.
    for (auto [query, length] : std::initializer_list<std::pair<std::uint8_t, std::size_t>>{
             {0x61, 2}, {0x62, 4}, {0x63, 12}, {0x64, 1}, {0x66, 1}, {0x73, 12}, {0x74, 8}}) {
        std::vector<std::uint8_t> data(length);
        EXPECT_EQ(opened.port->ioctl(query, {}, data), serial::kOk);
        read[query] = data;
    }
    (void)opened.port->close();
    return read;
}

std::vector<probe::Row> triedRows(const probe::Report& report, std::uint8_t function) {
    std::vector<probe::Row> rows;
    for (const probe::Row& r : report.rows) {
        // Rows of the same function under another name are left out too.
        if (r.function == function && r.name == probe::functionName(function) &&
            r.verdict != probe::Verdict::kSkipped) {
            rows.push_back(r);
        }
    }
    return rows;
}

} // namespace qvtest
