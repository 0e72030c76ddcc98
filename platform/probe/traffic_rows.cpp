/*
 * Takes the rates and frames that earlier rows of the report show as honoured, sends a short burst
 * of data with each, and appends a row saying whether the bytes came through. The trial rows must
 * therefore be in the report before addTrafficRows is called. With a peer port, a control run at
 * mismatched rates goes first, to show whether the line can reveal a wrong rate at all. Settings
 * that a run could not put back are named in notRestored, apart from the verdicts.
 */
#include "probe/traffic_rows.h"

#include "traffic/traffic_run.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <thread>
#include <vector>

namespace qpm::probe {

namespace {

using namespace std::chrono;
using traffic::Frame;
using traffic::LineRequest;
using traffic::TrafficReport;

constexpr std::uint64_t kBytes = 256; // or half a second, whichever comes first
constexpr milliseconds kLength{500};

bool honoured(const Row& row) {
    return row.verdict == Verdict::kHonoured || row.verdict == Verdict::kCoupled;
}

// The whole text must be a decimal number: "9600" is taken, "9600 8N1" is not. Empty text and a
// number too large for unsigned both leave rate at 0 and are dropped. The order of the report is
// kept and repeats are left out, so front and back differ whenever there are two or more.
std::vector<double> honouredRates(const Report& report) {
    std::vector<double> rates;
    for (const Row& row : report.rows) {
        unsigned rate = 0;
        const char* end = row.tried.data() + row.tried.size();
        if (row.function == 0x41 && honoured(row) &&
            std::from_chars(row.tried.data(), end, rate).ptr == end && rate > 0 &&
            std::find(rates.begin(), rates.end(), rate) == rates.end()) {
            rates.push_back(rate);
        }
    }
    return rates;
}

std::vector<Frame> honouredFrames(const Report& report) {
    std::vector<Frame> frames;
    for (const Row& row : report.rows) {
        if (row.function == 0x42 && honoured(row)) {
            if (const auto frame = traffic::parseFrame(row.tried)) {
                frames.push_back(*frame);
            }
        }
    }
    return frames;
}

// What all runs share. The caller adds the line settings, and for the control run the peer's as
// well.
traffic::TrafficSettings settingsOf(const TrafficChecks& checks) {
    traffic::TrafficSettings s;
    s.com = checks.com;
    s.peer = checks.peer;
    s.duration = kLength;
    s.byteLimit = kBytes;
    s.sleep = checks.sleep ? checks.sleep : [](microseconds d) { std::this_thread::sleep_for(d); };
    s.now = checks.now;
    s.stopRequested = checks.stopRequested;
    return s;
}

// "256 sent, 256 received whole", or what went wrong.
std::string describe(const TrafficReport& r) {
    // The same order of tests as in verdictOf, so that the text and the verdict of a row tell of
    // the same failure.
    if (!r.failedStep.empty()) {
        return "not run: " + r.failedStep;
    }
    if (!r.dataError.empty()) {
        return "the data path failed: " + r.dataError;
    }
    std::string text;
    for (const traffic::Direction& d : r.directions) {
        if (!text.empty()) {
            text += "; ";
        }
        const traffic::PatternCounts& c = d.counts;
        text += d.from + "->" + d.to + " " + std::to_string(d.sent) + " sent, " +
                std::to_string(c.received) + " received";
        if (c.whole()) {
            text += " whole";
        } else {
            text += " (lost " + std::to_string(c.lost) + ", damaged " + std::to_string(c.damaged) +
                    ", duplicated " + std::to_string(c.duplicated) + ", out of order " +
                    std::to_string(c.outOfOrder) + ")";
        }
    }
    return text;
}

Verdict verdictOf(const TrafficReport& r) {
    if (!r.failedStep.empty()) {
        return Verdict::kRefused; // the setting was not taken this time
    }
    if (!r.dataError.empty()) {
        // The return code is known here only from the end of the message, so this depends on how
        // the traffic run words its errors.
        return r.dataError.ends_with("rc=22") ? Verdict::kNotThere : Verdict::kFails;
    }
    return r.carriedEverything() ? Verdict::kHonoured : Verdict::kClaimsButDoesNot;
}

} // namespace

void addTrafficRows(Report& report, const TrafficChecks& checks) {
    const auto say = [&](const std::string& line) {
        if (checks.progress) {
            checks.progress(line);
        }
    };
    const auto run = [&](std::uint8_t function, const std::string& tried,
                         const traffic::TrafficSettings& s) {
        // Asked before each run: after a stop the loops below still go through their lists, but
        // start nothing and add no rows.
        if (checks.stopRequested && checks.stopRequested()) {
            return;
        }
        // Real time, even where checks.now gives the run another clock.
        const auto t0 = steady_clock::now();
        const TrafficReport r = traffic::runTraffic(s);
        Row row;
        row.function = function;
        row.name = "traffic";
        row.tried = tried;
        row.verdict = verdictOf(r);
        row.detail = describe(r);
        row.milliseconds = duration<double, std::milli>(steady_clock::now() - t0).count();
        // Must come before the push, which moves the row away.
        say("traffic " + tried + ": " + verdictText(row.verdict));
        report.rows.push_back(std::move(row));
        if (!r.putBack) {
            report.notRestored.push_back("a setting after the traffic run at " + tried);
        }
    };
    const std::vector<double> rates = honouredRates(report);
    if (checks.peer != 0 && !rates.empty()) {
        // The negative control: the port at the first honoured rate, its far end at another.
        traffic::TrafficSettings s = settingsOf(checks);
        const double rate = rates.front();
        s.line.rate = rate;
        LineRequest other;
        // With 9600, 19200 and 38400 honoured the far end gets 38400; with 9600 alone it gets
        // 19200, a rate no trial has shown to work.
        other.rate = rates.size() > 1 ? rates.back() : rate * 2;
        s.peerLine = other;
        const auto t0 = steady_clock::now();
        const TrafficReport r = traffic::runTraffic(s);
        Row row;
        row.milliseconds = duration<double, std::milli>(steady_clock::now() - t0).count();
        row.function = 0x41;
        row.name = "traffic check";
        row.tried = "far end at " + std::to_string(static_cast<long>(*other.rate));
        const bool damaged = std::any_of(r.directions.begin(), r.directions.end(),
                                         [](const auto& d) { return !d.counts.whole(); });
        // Damage is the wanted result here, the reverse of the runs below. When none shows, the
        // check counts as skipped and the runs still go ahead.
        row.verdict = damaged ? Verdict::kHonoured : Verdict::kSkipped;
        row.detail = damaged ? "the far end at another rate received damage: the runs below tell "
                               "a rate that does not carry data"
                             : "a far end at another rate received everything: this line keeps no "
                               "bit time, so the runs below prove delivery only";
        report.rows.push_back(std::move(row));
        if (!r.putBack) {
            report.notRestored.push_back("a setting after the traffic check");
        }
    }
    for (const double rate : rates) {
        traffic::TrafficSettings s = settingsOf(checks);
        s.line.rate = rate;
        s.line.frame = Frame{};
        // Gives "9600 8N1" for 9600, which honouredRates would not read as a rate if the report
        // were gone through again.
        run(0x41, std::to_string(static_cast<long>(rate)) + " 8N1", s);
    }
    // The list is complete before the first run, so the honoured 42h rows that run() appends do
    // not lengthen it. No rate is asked for in these runs.
    for (const Frame& frame : honouredFrames(report)) {
        traffic::TrafficSettings s = settingsOf(checks);
        s.line.frame = frame;
        run(0x42, traffic::frameText(frame), s);
    }
}

} // namespace qpm::probe
