#include "probe/probe.h"

#include "options/port_uri.h"
#include "probe/classify.h"
#include "probe/interrupt.h"
#include "probe/port_locks.h"
#include "probe/reason_watch.h"
#include "probe/remote_lock.h"
#include "probe/restore.h"
#include "probe/second_end.h"
#include "probe/snapshot_reader.h"
#include "probe/terminal_guard.h"
#include "probe/trials.h"
#include "qpm/pmdos.h"
#include "serial/packets.h"
#include "serial/result.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace qpm::probe {

namespace {

using namespace serial;

// Everything the probe reads first, in this order.
constexpr std::uint8_t kReads[] = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67,
                                   0x68, 0x69, 0x6D, 0x72, 0x73, 0x74};

constexpr int kGiveUpAfter = 8; // failed requests in a row: the port no longer answers
constexpr int kReopens = 3;     // fresh sessions for a port that stopped answering

double ms(const Answer& a) {
    return std::chrono::duration<double, std::milli>(a.took).count();
}

// `digits` is the least width, filled with zeros: 0x1A with 4 digits gives "001Ah". A larger value
// is not cut, and eight digits, the "h" and the terminator fit the buffer.
std::string hexOf(std::uint32_t v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*Xh", digits, v);
    return text;
}

// What a query answered, as the table shows it.
std::string shownAnswer(std::uint8_t query, const std::vector<std::uint8_t>& data) {
    // The answer is decoded into an empty snapshot of its own, so the fields found set below are
    // the ones this query carries, and they are listed in the order of Field. It is called for
    // successful answers only; the cases below read `data` and the decoded packets without
    // checking them again.
    Snapshot one;
    takeAnswer(one, query, data);
    std::vector<Field> fields;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (one.values[i]) {
            fields.push_back(static_cast<Field>(i));
        }
    }
    switch (query) {
    case 0x63: {
        const auto q = decode<QryExBitRate>(data);
        // An extended rate is one number with the whole rate above the low byte and the fraction
        // in it. A minimum of 300 with fraction 0 becomes 300 * 256 = 76800, the form formatValue
        // takes for this field.
        return "current " + formatValue(Field::kExtBitRate, *one[Field::kExtBitRate]) +
               ", minimum " +
               formatValue(Field::kExtBitRate,
                           std::uint32_t{q->MinimumBitRate} << 8 | q->FractMinBitRate) +
               ", maximum " +
               formatValue(Field::kExtBitRate,
                           std::uint32_t{q->MaxBitRate} << 8 | q->FractMaxBitRate);
    }
    case 0x64:
    case 0x65:
    case 0x67:
        return hexOf(data[0], 2);
    case 0x68:
    case 0x69: {
        const auto q = decode<RxQueue>(data);
        return std::to_string(q->cch) + " of " + std::to_string(q->cb);
    }
    case 0x6D:
    case 0x72:
        return hexOf(decode<ComEvent>(data)->usComEvent, 4);
    case 0x74:
        return hexOf(data[0], 2) + " (" + describeFields(fields, one) + ")";
    default:
        return describeFields(fields, one);
    }
}

// What the port's driver cannot know of the port behind it (its registration row): settings
// whose original value it never read, so that putting "the original" back proves nothing.
std::vector<std::string> unknowableOriginals(const std::string& device) {
    std::vector<std::string> lines;
    if (const auto uri = options::parsePortUri(device).uri) {
        for (std::string_view line : uri->driver->cannotReadBack) {
            lines.emplace_back(line);
        }
    }
    return lines;
}

// The host and TCP port of a port behind an RFC 2217 server, whose other clients on this
// machine the probe keeps out (a local device has the tty driver's locks, a simulated port
// lives in this process alone).
std::optional<std::pair<std::string, std::string>> remoteServer(const std::string& device) {
    const auto uri = options::parsePortUri(device).uri;
    constexpr std::string_view kPrefix = "rfc2217://";
    if (!uri || uri->driver->scheme != "rfc2217" || !device.starts_with(kPrefix)) {
        return std::nullopt;
    }
    const std::string address = device.substr(kPrefix.size());
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    std::string host = address.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return std::pair{host, address.substr(colon + 1)};
}

class Run {
  public:
    explicit Run(const ProbeSettings& s) : s_(s) {}

    Report go() {
        report_.port = "COM" + std::to_string(s_.com);
        report_.device = s_.device;
        report_.given = s_.given;
        // From before the first change to the port until after its close: a signal then only
        // ends the trials, and the port is put back.
        InterruptGuard guard;
        RemotePortLock remote;
        if (const auto server = remoteServer(report_.device)) {
            if (auto held = remote.take(server->first, server->second)) {
                report_.openRc = ERROR_DEVICE_IN_USE;
                report_.openProblem = *held;
                return report_;
            }
        }
        std::optional<TerminalGuard> terminal;
        if (report_.device.starts_with("tty:")) {
            const std::string path = report_.device.substr(4);
            if (auto held = heldByLockFile(path)) {
                report_.openRc = ERROR_DEVICE_IN_USE;
                report_.openProblem = *held;
                return report_;
            }
            // Before the driver opens it, which sets TIOCEXCL of its own.
            terminal.emplace(path);
            if (terminal->held()) {
                report_.openRc = ERROR_DEVICE_IN_USE;
                report_.openProblem = *terminal->held();
                return report_;
            }
        }
        report_.openRc = openPort();
        if (report_.openRc != NO_ERROR) {
            report_.openReason = reasons_.take();
            if (report_.openReason.empty()) {
                report_.openReason = serial::rcMeaning(report_.openRc);
            }
            report_.openProblem = "DosOpen " + report_.port + ": rc " +
                                  std::to_string(report_.openRc) + " (" + report_.openReason + ")";
            report_.interrupted = interruptSignal() != 0;
            return report_;
        }
        probe();
        // The settings are back; the close lets the driver put back what it changed on its own
        // for its raw access, and the terminal's settings from before the open follow.
        closePort();
        if (terminal) {
            if (auto why = terminal->putBack()) {
                report_.notRestored.push_back(std::move(*why));
            }
        }
        report_.interrupted = interruptSignal() != 0;
        return report_;
    }

  private:
    void say(const std::string& line) const {
        if (s_.progress) {
            s_.progress(report_.device + ": " + line);
        }
    }

    APIRET openPort() {
        ULONG action = 0;
        const APIRET rc = DosOpen(report_.port.c_str(), &handle_, &action, 0, FILE_NORMAL,
                                  OPEN_ACTION_OPEN_IF_EXISTS,
                                  OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
        if (rc == NO_ERROR) {
            port_.emplace(handle_, s_.clock, s_.requestLimit, &reasons_);
        }
        return rc;
    }

    // The counts move to the report before the Requester is dropped, so the totals cover every
    // session. Without an open session it does nothing, which lets reopen() and go() call it after
    // a failed reopening.
    void closePort() {
        if (port_) {
            report_.requests += port_->requests();
            report_.answered += port_->answered();
            port_.reset();
            DosClose(handle_);
        }
    }

    // Needs an open session. After a reopen() that failed there is none, so callers test port_ or
    // stopping() first.
    Requester& port() { return *port_; }

    // False also when there is no session at all, which is why the callers test port_ beside it.
    bool silent() const { return port_ && port_->failingInARow() >= kGiveUpAfter; }

    // A session that stopped answering (a lost connection, a driver that gave up) is closed and
    // opened afresh, a few times at most, so that one bad step does not cost every later one.
    bool reopen() {
        // The attempt is counted before its result is known. True means only that DosOpen
        // succeeded; a port that still does not answer shows up as silent() again later.
        closePort();
        ++report_.reopened;
        say("the port stopped answering: opening it again");
        if (openPort() != NO_ERROR) {
            return false;
        }
        // Opening may itself change settings, so the next trial must be judged against a new
        // reading. original_ stays as the first session found it, or the changes made so far would
        // pass for the original.
        current_ = readSnapshot(port());
        return true;
    }

    // Ends the trials: a signal, or a port that stopped answering and would not again (every
    // request after would only wait for its own failure).
    bool stopping() {
        // Asking has a side effect: a silent port may be reopened here, which also replaces
        // current_. With kReopens at 3, the first three silences of kGiveUpAfter failures each
        // lead to a fresh session and the fourth sets gaveUp. One failed reopening sets it at
        // once, and it is not cleared again.
        if (!report_.gaveUp && silent() && (report_.reopened >= kReopens || !reopen())) {
            report_.gaveUp = true;
        }
        return interruptSignal() != 0 || report_.gaveUp || !port_;
    }

    void readEverything() {
        for (std::uint8_t query : kReads) {
            const Answer a = port().call(query, {}, queryLength(query));
            Row row{query, functionName(query), "-", Verdict::kAnswers, {}, ms(a)};
            if (a.ok()) {
                row.detail = shownAnswer(query, a.data);
                if (std::find(kSnapshotQueries.begin(), kSnapshotQueries.end(), query) !=
                    kSnapshotQueries.end()) {
                    takeAnswer(original_, query, a.data);
                }
            } else {
                row.verdict = failureVerdict(a);
                row.detail = a.timedOut ? "no answer in time" : rcText(a);
                row.reason = a.reason;
            }
            report_.rows.push_back(std::move(row));
        }
        say("read every setting");
    }

    void tryGroup(const TrialGroup& group) {
        if (!group.skipped.empty()) {
            report_.rows.push_back(
                {group.function, group.name, "-", Verdict::kSkipped, group.skipped, 0});
            return;
        }
        bool sent = false;
        for (const Trial& t : group.trials) {
            if (stopping()) {
                return;
            }
            if (t.movesLines && !s_.lines) {
                report_.rows.push_back(
                    {t.function, group.name, t.tried, Verdict::kSkipped, kNeedsLines, 0});
                continue;
            }
            const Answer a = port().call(t.function, t.parm, t.dataLength);
            sent = true;
            const Snapshot after = readSnapshot(port());
            const Judgement j = judge(t, a, current_, after);
            report_.rows.push_back({t.function, group.name, t.tried, j.verdict, j.detail, ms(a)});
            report_.rows.back().reason = a.reason;
            say(hexOf(t.function, 2) + " " + group.name + " " + t.tried + ": " +
                verdictText(j.verdict));
            current_ = after;
            if (j.verdict == Verdict::kCoupled || j.verdict == Verdict::kChangedThoughRefused) {
                // What changed unasked goes back first, or the next trial would not see it move.
                current_ = restoreDiffering(port(), original_, current_);
            }
        }
        if (sent && !stopping()) {
            // Each function starts from the port as it was found (an early end leaves it to
            // the restoration at the end).
            current_ = restoreDiffering(port(), original_, current_);
        }
    }

    void probe() {
        readEverything();
        if (port().answered() == 0) {
            return; // every request failed: nothing to try, nothing changed
        }
        current_ = readSnapshot(port());
        for (const TrialGroup& group : planTrials(original_)) {
            if (stopping()) {
                break;
            }
            if (rateBeyondPacket() && (group.function == 0x41 || group.function == 0x43)) {
                report_.rows.push_back(
                    {group.function, group.name, "-", Verdict::kSkipped,
                     "the rate reads 65535, the most the packet holds: the port's own rate may be "
                     "higher and could not be put back",
                     0});
                continue;
            }
            tryGroup(group);
        }
        markServersWord();
        if (!stopping() && s_.secondEnd != SecondEnd::kNone) {
            secondEnd();
        }
        say(interruptSignal() != 0 ? "interrupted: putting the port back"
                                   : "putting the port back");
        // One more fresh session to put the port back, whatever the budget of reopenings.
        if ((silent() || !port_) && !reopen()) {
            report_.notRestored.push_back("every setting: the port could not be opened again "
                                          "to put it back");
            return;
        }
        const Snapshot final = restoreDiffering(port(), original_, readSnapshot(port()));
        report_.notRestored = unrestored(original_, final);
        report_.caveats = unknowableOriginals(report_.device);
        setApartStuckBreak(final);
    }

    // Behind an RFC 2217 server, the rate, the line settings, the break and the modem lines
    // read back as the server answered (docs/rfc2217-driver.md); nothing else here sees them.
    // The device control block and the enhanced mode are the driver's own (its caveats), the
    // rest of the queries its own counts.
    void markServersWord() {
        static constexpr std::uint8_t kAnswered[] = {0x41, 0x42, 0x43, 0x45, 0x46,
                                                     0x4B, 0x61, 0x62, 0x63, 0x67};
        if (!remote_) {
            return;
        }
        for (Row& row : report_.rows) {
            // What was read or found set; a refusal changes nothing, whoever made it.
            const bool claim =
                row.verdict == Verdict::kAnswers || row.verdict == Verdict::kHonoured ||
                row.verdict == Verdict::kCoupled || row.verdict == Verdict::kClaimsButDoesNot ||
                row.verdict == Verdict::kChangedThoughRefused;
            row.serversWord = claim && std::find(std::begin(kAnswered), std::end(kAnswered),
                                                 row.function) != std::end(kAnswered);
        }
    }

    // A server that refused 45h and reports break on after the run, though the port was found
    // with break off, says so of every break request (ser2net on a pseudo-terminal, which has no
    // break at all): its answer, not a break seen on the device.
    void setApartStuckBreak(const Snapshot& final) {
        if (!remote_ || original_[Field::kBreak].value_or(1) != 0 ||
            final[Field::kBreak].value_or(0) != 1) {
            return;
        }
        const bool refusedOff =
            std::any_of(report_.rows.begin(), report_.rows.end(), [](const Row& r) {
                return r.function == 0x45 && r.verdict == Verdict::kRefused;
            });
        if (!refusedOff) {
            return;
        }
        const std::string prefix = std::string(fieldName(Field::kBreak)) + ": was ";
        std::erase_if(report_.notRestored,
                      [&](const std::string& line) { return line.starts_with(prefix); });
        report_.serversWord.push_back(
            "break: the server refuses 45h and reports break on after every break request, so "
            "break reads on; no witness here saw a break on the line");
    }

    // The extended rate is shifted right by 8 to drop its fraction, so values from FFFF00h to
    // FFFFFFh all count as 65535. A rate that was not read counts as 0, that is, as not beyond the
    // packet.
    bool rateBeyondPacket() const {
        return original_[Field::kBitRate].value_or(0) == 0xFFFF ||
               (original_[Field::kExtBitRate].value_or(0) >> 8) == 0xFFFF;
    }

    void secondEnd() {
        say("checking at the second end");
        if (s_.secondEnd == SecondEnd::kLoop) {
            append(checkSecondEnd(port(), port(), s_));
            return;
        }
        const std::string name = "COM" + std::to_string(s_.peer);
        HFILE peer = 0;
        ULONG action = 0;
        const APIRET rc =
            DosOpen(name.c_str(), &peer, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
        if (rc != NO_ERROR) {
            std::string why = reasons_.take();
            report_.rows.push_back({0, "second end " + name, "-", Verdict::kFails,
                                    "DosOpen " + name + ": rc " + std::to_string(rc) +
                                        (why.empty() ? "" : " (" + why + ")"),
                                    0});
            report_.rows.back().reason = std::move(why);
            return;
        }
        Requester far(peer, s_.clock, s_.requestLimit, &reasons_);
        append(checkSecondEnd(port(), far, s_));
        report_.requests += far.requests();
        report_.answered += far.answered();
        DosClose(peer);
    }

    void append(std::vector<Row> rows) {
        for (Row& r : rows) {
            report_.rows.push_back(std::move(r));
        }
    }

    const ProbeSettings& s_;
    // Each failure's reason, for as long as the run lasts.
    ReasonWatch reasons_;
    bool remote_ = remoteServer(s_.device).has_value();
    HFILE handle_ = 0;
    std::optional<Requester> port_;
    Report report_;
    Snapshot original_;
    Snapshot current_;
};

} // namespace

Report probePort(const ProbeSettings& settings) {
    return Run(settings).go();
}

} // namespace qpm::probe
