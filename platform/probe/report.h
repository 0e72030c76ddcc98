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
};

struct Report {
    std::string port;   // "COM1"
    std::string device; // the URI behind it
    std::uint32_t openRc = 0;
    std::string openProblem; // why the port was not probed, when it was not
    std::vector<Row> rows;
    std::vector<std::string> notRestored; // one line per setting the probe could not put back
    bool interrupted = false;
    bool gaveUp = false; // the port stopped answering, so the rest was not tried
    int reopened = 0;    // times the port stopped answering and was opened again
    int requests = 0;
    int answered = 0;

    int count(Verdict verdict) const;
    bool probed() const { return openProblem.empty(); }
};

constexpr int kExitClean = 0;  // nothing claims but does not, nothing changed though refused
constexpr int kExitFound = 1;  // something did
constexpr int kExitUsage = 2;  // bad command line
constexpr int kExitNoPort = 3; // the port could not be opened, or no request succeeded
int exitStatusOf(const Report& report);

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

// `text` as a JSON string, quotes included.
std::string jsonQuoted(const std::string& text);

} // namespace qpm::probe
