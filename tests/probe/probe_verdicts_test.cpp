// Fake drivers, each lying or failing in one way, and what the probe must make of each: the
// verdict of the function it lies about, the exit status, and the port put back.
#include "probe_test_support.h"

#include "dos/devices.h"
#include "probe/interrupt.h"
#include "probe/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>

namespace qvtest {
namespace {

using qpm::probe::Verdict;
using Kind = Fault::Kind;

struct LieCase {
    const char* name;
    Fault fault;
    Verdict verdict;    // of every trial of fault.function
    const char* detail; // found in the first such row's detail
    int exitStatus;
};

const LieCase kLies[] = {
    {"accepts_and_ignores_a_rate",
     {Kind::kIgnores, 0x41, 0},
     Verdict::kClaimsButDoesNot,
     "bit rate reads 9600",
     1},
    {"accepts_and_sets_another_rate",
     {Kind::kSetsAnother, 0x41, 0},
     Verdict::kClaimsButDoesNot,
     "bit rate reads 2400",
     1},
    {"refuses_but_changes_the_line",
     {Kind::kRefusesButChanges, 0x42, 0},
     Verdict::kChangedThoughRefused,
     "rc 87 (invalid parameter); changed: data bits 5",
     1},
    {"refuses_the_block_honestly", {Kind::kRefuses, 0x53, 0}, Verdict::kRefused, "rc 87", 0},
    {"has_no_enhanced_mode", {Kind::kNotThere, 0x54, 0}, Verdict::kNotThere, "rc 22", 0},
    {"hangs_on_the_block", {Kind::kHangs, 0x53, 0}, Verdict::kFails, "no answer within 10.0 s", 0},
    {"couples_parity_to_the_rate",
     {Kind::kCouples, 0x41, 0},
     Verdict::kCoupled,
     "also changed: parity even",
     0},
};

void PrintTo(const LieCase& c, std::ostream* os) {
    *os << c.name;
}

class LyingDriver : public ProbeOnFakePort, public ::testing::WithParamInterface<LieCase> {};

TEST_P(LyingDriver, IsSortedAsItLiesAndThePortIsPutBack) {
    const LieCase& c = GetParam();
    install(c.fault);
    const Settings before = settings();
    const qpm::probe::Report report = probe();

    const auto rows = triedRows(report, c.fault.function);
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        EXPECT_EQ(row.verdict, c.verdict) << row.tried << ": " << row.detail;
    }
    EXPECT_NE(rows.front().detail.find(c.detail), std::string::npos) << rows.front().detail;
    EXPECT_EQ(qpm::probe::exitStatusOf(report), c.exitStatus);
    // Only the lying function's own rows show the lie.
    for (std::uint8_t other : {0x41, 0x42, 0x43, 0x53, 0x54}) {
        if (other == c.fault.function || (c.fault.function == 0x41 && other == 0x43)) {
            continue;
        }
        for (const auto& row : triedRows(report, other)) {
            EXPECT_TRUE(row.verdict == Verdict::kHonoured || row.verdict == Verdict::kRefused)
                << std::hex << int(other) << " " << row.tried << ": " << row.detail;
        }
    }
    EXPECT_TRUE(report.notRestored.empty()) << report.notRestored.front();
    EXPECT_EQ(settings(), before);
}

INSTANTIATE_TEST_SUITE_P(Probe, LyingDriver, ::testing::ValuesIn(kLies),
                         [](const auto& param) { return std::string(param.param.name); });

// What a loopback plug witnesses, where the port (its own far end) lies or lacks a function.
struct FarEndCase {
    const char* name;
    Fault fault;
    std::vector<const char*> rows; // the second end's rows that show it
    Verdict verdict;
    const char* detail;
};

void PrintTo(const FarEndCase& c, std::ostream* os) {
    *os << c.name;
}

const FarEndCase kFarEnds[] = {
    {"hold_that_lets_the_byte_go",
     {Kind::kIgnores, 0x47, 0},
     {"byte held by 47h until 48h"},
     Verdict::kClaimsButDoesNot,
     "the byte reached the far end during the hold"},
    {"far_end_without_modem_lines",
     {Kind::kNotThere, 0x67, 0},
     {"DTR to DSR", "DTR to DCD", "RTS to CTS"},
     Verdict::kNotWired,
     "the far end has no modem input lines (67h rc 22)"},
    {"far_end_without_a_receive_queue_count",
     {Kind::kNotThere, 0x68, 0},
     {"byte sent arrives", "byte held by 47h until 48h"},
     Verdict::kNotThere,
     "the far end has no receive queue to look at (68h rc 22)"},
    {"far_end_without_an_event_word",
     {Kind::kNotThere, 0x72, 0},
     {"break seen at the far end"},
     Verdict::kNotThere,
     "the far end has no event word to look at (72h rc 22)"},
};

class FarEnd : public ProbeOnFakePort, public ::testing::WithParamInterface<FarEndCase> {};

TEST_P(FarEnd, IsWitnessedForWhatItIs) {
    const FarEndCase& c = GetParam();
    install(c.fault);
    const Settings before = settings();
    const auto report = probe(true, qpm::probe::SecondEnd::kLoop);
    for (const char* name : c.rows) {
        const auto row = std::find_if(report.rows.begin(), report.rows.end(),
                                      [&](const auto& r) { return r.name == name; });
        ASSERT_NE(row, report.rows.end()) << name;
        EXPECT_EQ(row->verdict, c.verdict) << name << ": " << row->detail;
        EXPECT_NE(row->detail.find(c.detail), std::string::npos) << row->detail;
    }
    EXPECT_EQ(settings(), before);
}

INSTANTIATE_TEST_SUITE_P(Probe, FarEnd, ::testing::ValuesIn(kFarEnds),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ProbeOnFakePort, AnHonestPortIsAllHonouredAndExitsClean) {
    install({});
    const Settings before = settings();
    const auto report = probe(true, qpm::probe::SecondEnd::kLoop);
    EXPECT_EQ(report.count(Verdict::kClaimsButDoesNot), 0);
    EXPECT_EQ(report.count(Verdict::kCoupled), 0);
    EXPECT_EQ(report.count(Verdict::kFails), 0);
    EXPECT_EQ(report.count(Verdict::kSkipped), 0);
    EXPECT_GT(report.count(Verdict::kHonoured), 50);
    EXPECT_EQ(qpm::probe::exitStatusOf(report), 0);
    EXPECT_TRUE(report.notRestored.empty());
    EXPECT_EQ(settings(), before);
}

TEST_F(ProbeOnFakePort, WithoutLinesTheLineStepsAreSkippedAndNothingMovesThem) {
    // With a loopback plug too: its checks of DTR, RTS and the break are skipped as well.
    for (auto secondEnd : {qpm::probe::SecondEnd::kNone, qpm::probe::SecondEnd::kLoop}) {
        const bool loop = secondEnd == qpm::probe::SecondEnd::kLoop;
        install({});
        calls_->clear();
        const auto report = probe(false, secondEnd);
        for (std::uint8_t f : {0x46, 0x4B, 0x45}) {
            EXPECT_EQ(std::count(calls_->begin(), calls_->end(), f), 0)
                << std::hex << int(f) << " reached the port, loop " << loop;
        }
        int skipped = 0;
        for (const auto& row : report.rows) {
            if (row.verdict == Verdict::kSkipped) {
                ++skipped;
                EXPECT_NE(row.detail.find("--lines"), std::string::npos) << row.name;
            }
        }
        // 46h x4, 4Bh, 45h, DTR modes x2, RTS modes x3; at the plug DSR, DCD, CTS and break.
        EXPECT_EQ(skipped, 4 + 2 + 2 + 3 + (loop ? 4 : 0));
        if (loop) {
            // The trial, the byte sent at the plug and the one held by 47h.
            EXPECT_EQ(std::count(calls_->begin(), calls_->end(), 0x44), 3);
        }
    }
}

TEST_F(ProbeOnFakePort, APortThatFailsInTheMiddleSaysWhatItCouldNotPutBack) {
    // Request 150 falls among the line control trials, after the rates were tried.
    install({Kind::kFailsFrom, 0, 150});
    const auto report = probe();
    EXPECT_GT(report.count(Verdict::kFails), 0);
    ASSERT_FALSE(report.notRestored.empty());
    EXPECT_NE(report.notRestored.front().find("no longer answers"), std::string::npos);
    // It opened the port again a few times, then gave up (a full run takes over 400 requests).
    EXPECT_TRUE(report.gaveUp);
    EXPECT_EQ(report.reopened, 3 + 1); // and once more to put it back
    EXPECT_LT(report.requests, 150 + 100);
    EXPECT_NE(qpm::probe::exitStatusOf(report), 3); // it did answer at first
}

TEST_F(ProbeOnFakePort, ASessionThatDiesIsOpenedAgainAndTheRestIsTried) {
    install({Kind::kSessionDies, 0, 150});
    const Settings before = settings();
    const auto report = probe();
    EXPECT_EQ(report.reopened, 1);
    EXPECT_FALSE(report.gaveUp);
    EXPECT_FALSE(triedRows(report, 0x54).empty()); // the last function was tried all the same
    for (const auto& row : triedRows(report, 0x54)) {
        EXPECT_EQ(row.verdict, Verdict::kHonoured) << row.tried;
    }
    EXPECT_TRUE(report.notRestored.empty());
    EXPECT_EQ(settings(), before);
}

TEST_F(ProbeOnFakePort, APortThatNeverAnswersExitsWithThree) {
    install({Kind::kFailsFrom, 0, 0});
    const auto report = probe();
    // The driver's reason beside its code, in the table and the JSON.
    const auto failed = std::find_if(report.rows.begin(), report.rows.end(),
                                     [](const auto& r) { return !r.reason.empty(); });
    ASSERT_NE(failed, report.rows.end());
    EXPECT_NE(failed->detail.find("rc 31 (the line is dead)"), std::string::npos) << failed->detail;
    EXPECT_EQ(failed->reason, "the line is dead");
    std::ostringstream json;
    qpm::probe::writeJson(json, report);
    EXPECT_NE(json.str().find("\"reason\": \"the line is dead\""), std::string::npos);

    EXPECT_EQ(report.count(Verdict::kFails), 13); // the reads, and nothing tried after them
    EXPECT_EQ(qpm::probe::exitStatusOf(report), 3);
}

TEST_F(ProbeOnFakePort, NoDeviceIsNotProbedAndExitsWithThree) {
    qpm::dos::resetDevices();
    const auto report = probe();
    EXPECT_FALSE(report.probed());
    EXPECT_EQ(report.openRc, 110u);
    EXPECT_EQ(qpm::probe::exitStatusOf(report), 3);
}

TEST_F(ProbeOnFakePort, AnInterruptedRunStopsTryingAndPutsThePortBack) {
    // SIGTERM arrives in the middle of the device control block's trials.
    install({Kind::kSignals, 0, 300});
    const Settings before = settings();
    const auto report = probe();
    EXPECT_TRUE(report.interrupted);
    EXPECT_TRUE(triedRows(report, 0x54).empty()); // nothing tried after the signal
    EXPECT_TRUE(report.notRestored.empty());
    EXPECT_EQ(settings(), before);
    std::ostringstream table;
    qpm::probe::writeTable(table, report);
    EXPECT_NE(table.str().find("Interrupted"), std::string::npos);
}

TEST_F(ProbeOnFakePort, ASignalCaughtBeforeTheRunStartsStillEndsIt) {
    // A lab's child is its parent forked, inside the parent's guard: a SIGTERM the parent passed
    // on before the child's probe began must not be forgotten when the probe makes its own.
    install({});
    const Settings before = settings();
    const qpm::probe::InterruptGuard lab;
    std::raise(SIGTERM);
    const auto report = probe();
    EXPECT_TRUE(report.interrupted);
    EXPECT_TRUE(triedRows(report, 0x41).empty());
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(qpm::probe::interruptSignal(), SIGTERM);
}

TEST_F(ProbeOnFakePort, ASettingLeftChangedExitsWithFourAndSaysWhich) {
    // 42h takes the first value tried and no other after it: the line cannot be put back.
    install({Kind::kSticks, 0x42, 0});
    const auto report = probe();
    ASSERT_EQ(report.notRestored.size(), 1u);
    EXPECT_EQ(report.notRestored.front(), "data bits: was 8, is 5");
    // Before 1, though the later 42h trials claim what they do not do.
    EXPECT_GT(report.count(Verdict::kClaimsButDoesNot), 0);
    EXPECT_EQ(qpm::probe::exitStatusOf(report), qpm::probe::kExitNotRestored);
    std::ostringstream table, json;
    qpm::probe::writeTable(table, report);
    qpm::probe::writeJson(json, report);
    EXPECT_NE(table.str().find("Could not be restored (the port is left changed):\n"
                               "  data bits: was 8, is 5\n"),
              std::string::npos);
    EXPECT_NE(json.str().find("\"restored\": false, \"exit\": 4"), std::string::npos);
    qpm::probe::Counts counts;
    ASSERT_TRUE(qpm::probe::readCounts(json.str(), counts));
    EXPECT_EQ(counts.notRestored, 1);
}

TEST_F(ProbeOnFakePort, ADriversGeneralCaveatsAreSaidOnceAndNotCountedAsDamage) {
    // What the RFC 2217 driver's row says it can never read back, on a port put back in full.
    device_ = "rfc2217://lab.example:2217";
    install({});
    const auto report = probe();
    EXPECT_TRUE(report.notRestored.empty());
    ASSERT_EQ(report.caveats.size(), 3u);
    EXPECT_TRUE(report.caveats[1].starts_with("DTR, RTS, break")) << report.caveats[1];
    EXPECT_EQ(qpm::probe::exitStatusOf(report), 0);
    std::ostringstream table, json;
    qpm::probe::writeTable(table, report);
    qpm::probe::writeJson(json, report);
    EXPECT_NE(table.str().find("Restored: every setting"), std::string::npos);
    EXPECT_EQ(table.str().find("Could not be restored"), std::string::npos);
    EXPECT_NE(table.str().find("Never read back by this driver, on any port (not counted "
                               "above):\n  flow control"),
              std::string::npos);
    qpm::probe::Counts counts;
    ASSERT_TRUE(qpm::probe::readCounts(json.str(), counts));
    EXPECT_EQ(counts.notRestored, 0);
    EXPECT_NE(json.str().find("\"restored\": true"), std::string::npos);
    EXPECT_NE(json.str().find("\"caveats\": [\"flow control"), std::string::npos);
}

TEST_F(ProbeOnFakePort, ABreakOnlyARemoteServerReportsStuckIsItsWordNotTheDevices) {
    // 45h refused and break left on: on a local port, a port left changed; behind an RFC 2217
    // server, the server's answer, set apart and not counted.
    for (const bool remote : {false, true}) {
        device_ = remote ? "rfc2217://lab.example:2217" : "lying:sim?loop";
        install({Kind::kRefuses, 0x45, 0});
        const auto report = probe();
        if (!remote) {
            EXPECT_EQ(report.notRestored, std::vector<std::string>{"break: was off, is on"});
            EXPECT_EQ(qpm::probe::exitStatusOf(report), qpm::probe::kExitNotRestored);
            EXPECT_TRUE(report.serversWord.empty());
            continue;
        }
        EXPECT_TRUE(report.notRestored.empty()) << report.notRestored.front();
        ASSERT_EQ(report.serversWord.size(), 1u);
        EXPECT_TRUE(report.serversWord.front().starts_with("break: the server refuses 45h"));
        EXPECT_EQ(qpm::probe::exitStatusOf(report), 0);
        // The rate and the line read back as the server answered; the block is the driver's.
        for (const auto& row : triedRows(report, 0x41)) {
            EXPECT_TRUE(row.serversWord) << row.tried;
        }
        for (const auto& row : triedRows(report, 0x53)) {
            EXPECT_FALSE(row.serversWord) << row.tried;
        }
        std::ostringstream table;
        qpm::probe::writeTable(table, report);
        EXPECT_NE(table.str().find("The server's word, not seen on the device (not counted "
                                   "above):\n  break: "),
                  std::string::npos);
    }
}

TEST_F(ProbeOnFakePort, TheJsonHoldsTheCountsTheLabSummaryReads) {
    install({Kind::kIgnores, 0x41, 0});
    const auto report = probe();
    std::ostringstream json;
    qpm::probe::writeJson(json, report);
    qpm::probe::Counts counts;
    ASSERT_TRUE(qpm::probe::readCounts(json.str(), counts));
    for (int v = 0; v < qpm::probe::kVerdictCount; ++v) {
        EXPECT_EQ(counts.byVerdict[v], report.count(static_cast<Verdict>(v))) << v;
    }
    EXPECT_NE(json.str().find("\"result\": \"claims but does not\""), std::string::npos);
    EXPECT_FALSE(qpm::probe::readCounts("{\"rows\": []}", counts));
}

} // namespace
} // namespace qvtest
