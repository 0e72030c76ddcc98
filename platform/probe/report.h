// What a probe found: one row per request tried, the settings it could not put back, and the
// exit status that sums it up.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace qpm::probe {

enum class Verdict {
    kAnswers,              // a query answered
    kHonoured,             // accepted and read back as set
    kCoupled,              // accepted and read back as set, and another setting changed with it
    kRefused,              // not accepted, and nothing changed
    kClaimsButDoesNot,     // accepted, yet what was asked reads back otherwise
    kChangedThoughRefused, // not accepted, yet something changed
    kFails,                // 31 or a time-out
    kNotThere,             // 22
    kSkipped,              // not tried: needs --lines, or a setting that could not be read
    kNotWired,             // a second-end check where the other end shows no such line
};
constexpr int kVerdictCount = 10;

// "honoured", "honoured, coupled", "claims but does not", ... ; the key is the JSON's.
const char* verdictText(Verdict verdict);
const char* verdictKey(Verdict verdict);

struct Row {
    std::uint8_t function = 0;
    std::string name;  // "set line control"
    std::string tried; // the value asked for, "-" for a query
    Verdict verdict = Verdict::kAnswers;
    std::string detail;      // what was read, what else changed, what reads back instead
    double milliseconds = 0; // time of the request
    // What the row says rests on a remote server's answers alone (RFC 2217): nothing on this
    // machine saw the port do it.
    bool serversWord = false;
    std::string reason = {}; // why its request failed ("connection refused"), or empty
};

struct Report {
    std::string port;   // "COM1"
    std::string device; // the URI behind it
    // The port as the user named it: the URI given to --probe, or empty for a COM name, which
    // the table shows as "COMn = URI".
    std::string given;
    std::uint32_t openRc = 0;
    std::string openReason;  // why the open failed, in the driver's words
    std::string openProblem; // why the port was not probed, when it was not
    std::vector<Row> rows;
    // One line per setting that reads back otherwise than it was found (or could not be read
    // back at all): the port is left changed.
    std::vector<std::string> notRestored;
    // What the driver can never read back of any port (its originals were never known), said
    // once per port and no sign that anything was left changed.
    std::vector<std::string> caveats;
    // What a remote server says of the port that no witness here bears out (a break it reports
    // on whatever it is asked), kept apart from the port's own state and not counted.
    std::vector<std::string> serversWord;
    bool interrupted = false;
    bool gaveUp = false; // the port stopped answering, so the rest was not tried
    int reopened = 0;    // times the port stopped answering and was opened again
    int requests = 0;
    int answered = 0;

    int count(Verdict verdict) const;
    bool probed() const { return openProblem.empty(); }
    // "sim?loop", or "COM3 = sim?loop".
    std::string title() const;
};

constexpr int kExitClean = 0;       // nothing claims but does not, nothing changed though refused
constexpr int kExitFound = 1;       // something did
constexpr int kExitUsage = 2;       // bad command line
constexpr int kExitNoPort = 3;      // the port could not be opened, or no request succeeded
constexpr int kExitNotRestored = 4; // a setting reads back otherwise than it was found
// 3 before 4 before 1: a port left changed is what its user must see to first.
int exitStatusOf(const Report& report);
// The status of several ports' runs: 4 when any port was left changed, else 1 when any found
// something, else 3 when any was not probed, else 0.
int combinedExitStatus(const std::vector<int>& statuses);

// The table on standard output.
void writeTable(std::ostream& out, const Report& report);
// The same for machines.
void writeJson(std::ostream& out, const Report& report);

// The counts a JSON report holds, by verdict, as writeJson wrote them (for the summary of a lab
// of ports, whose reports come from child processes); false when `json` holds none.
struct Counts {
    int byVerdict[kVerdictCount] = {};
    int notRestored = 0;
};
bool readCounts(const std::string& json, Counts& counts);

// `text` as a JSON string, quotes included. The JSON is valid UTF-8 whatever bytes `text` holds:
// a byte that is no part of a UTF-8 character is written as the text \xNN (and a backslash as
// \\, so the two cannot be confused), as the program's messages write them.
std::string jsonQuoted(const std::string& text);

// `text` for a terminal: a backslash as \\, every byte that is not printable ASCII as \xNN, as
// the messages on standard error are written.
std::string escapedForTerminal(const std::string& text);

} // namespace qpm::probe
