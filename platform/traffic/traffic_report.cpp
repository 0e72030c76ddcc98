/*
 * Presents a finished TrafficReport in three forms: an exit status, a table for people and one
 * JSON object for programs. The functions only read the report, so they can be called in any order
 * and more than once. All three take their verdict from carriedEverything(), and toJson() includes
 * the number from exitStatus(). A run that failed during setup shortens the table to one line,
 * while the JSON keeps its full set of top-level keys.
 */
#include "traffic/traffic_report.h"

#include <cstdio>
#include <sstream>

namespace qpm::traffic {

namespace {

// These are the words --flow accepts, so a report can be matched to its command line. Having no
// default label lets a compiler warn when a new Flow value is not handled.
const char* flowName(Flow flow) {
    switch (flow) {
    case Flow::kRtsCts:
        return "rtscts";
    case Flow::kXonXoff:
        return "xonxoff";
    case Flow::kNone:
        break;
    }
    return "none";
}

// snprintf cuts anything beyond 63 characters instead of writing past the buffer.
std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Keeps the low 16 bits, so the text is four digits and an h: 10 gives 000Ah. With the ending zero
// that is 6 of the 8 characters.
std::string hex4(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", v & 0xFFFFU);
    return text;
}

// A JSON string: control bytes and every byte outside ASCII escaped, so the text is valid
// whatever a name held.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

void counters(std::ostringstream& j, const char* key,
              const std::optional<serial::LineCounters>& c) {
    j << jsonString(key) << ":";
    // An end whose counters are absent gets null, which a reader can tell from counters that all
    // stand at 0.
    if (!c) {
        j << "null";
        return;
    }
    j << "{\"received\":" << c->received << ",\"transmitted\":" << c->transmitted
      << ",\"frame\":" << c->frame << ",\"parity\":" << c->parity << ",\"overrun\":" << c->overrun
      << ",\"break\":" << c->breaks << ",\"buffer_overrun\":" << c->bufferOverrun << "}";
}

} // namespace

// Setup failures are tested first, because without a run the verdict on the bytes means nothing.
// They give 3; after that the line itself decides between 0 and 1.
int exitStatus(const TrafficReport& report) {
    if (report.openRc != 0 || !report.failedStep.empty()) {
        return 3;
    }
    return report.carriedEverything() ? 0 : 1;
}

void writeTable(std::ostream& out, const TrafficReport& report) {
    // Nothing was sent in this case, so rates and counts would be empty defaults; the table ends
    // after the reason.
    if (!report.failedStep.empty()) {
        out << "Traffic not run: " << report.failedStep << "\n";
        return;
    }
    // The names are filled in by runTrafficCommand() after the run; a report without them loses
    // just this heading. An empty peerName stands for a run with --loop.
    if (!report.portName.empty()) {
        out << "Traffic "
            << (report.peerName.empty() ? "through the loopback plug of " : "between ")
            << report.portName;
        if (!report.peerName.empty()) {
            out << " and " << report.peerName;
        }
        out << "\n";
    }
    for (const EndReport& e : report.ends) {
        out << e.name << ": "
            << fixed(e.settings.rate,
                     e.settings.rate == static_cast<double>(static_cast<long>(e.settings.rate)) ? 0
                                                                                                : 2)
            << " bit/s " << frameText(e.settings.frame) << ", flow " << flowName(report.flow)
            << "\n";
    }
    out << "\n";
    for (const Direction& d : report.directions) {
        const PatternCounts& c = d.counts;
        out << d.from << " -> " << d.to
            << (d.senderPaused ? "  (the sender was seen to pause)" : "") << "\n";
        out << "  sent " << d.sent << ", received " << c.received << ", in order " << c.inOrder
            << ", lost " << c.lost << ", damaged " << c.damaged << ", duplicated " << c.duplicated
            << ", out of order " << c.outOfOrder << "\n";
        out << "  " << fixed(d.bytesPerSecond(), 1) << " bytes/s in " << fixed(d.seconds, 3)
            << " s; the line's ceiling " << fixed(d.ceiling, 1) << " bytes/s";
        // Guards the division by the ceiling and leaves out a percentage for a run that took no
        // time. For example, 5472 bytes/s under a ceiling of 5760 prints as 95.0 %.
        if (d.ceiling > 0 && d.seconds > 0) {
            out << " (" << fixed(100.0 * d.bytesPerSecond() / d.ceiling, 1) << " %)";
        }
        out << "\n";
    }
    for (const EndReport& e : report.ends) {
        out << e.name << ": COM error word " << hex4(e.comError) << ", event word "
            << hex4(e.comEvent);
        // The difference needs both readings. Subtracting the earlier one leaves what was added
        // between them, since a driver's counters need not start at 0: 7 frame errors before and 9
        // after print as 2.
        if (e.countersBefore && e.countersAfter) {
            const auto& a = *e.countersAfter;
            const auto& b = *e.countersBefore;
            out << "; counters: frame " << a.frame - b.frame << ", parity " << a.parity - b.parity
                << ", overrun " << a.overrun - b.overrun << ", break " << a.breaks - b.breaks
                << ", buffer overrun " << a.bufferOverrun - b.bufferOverrun;
        } else {
            out << "; no counters";
        }
        out << "\n";
    }
    // Unlike a failed step, an error on the data path does not end the table early: the counts
    // gathered until then are printed above, and the reason follows them.
    if (!report.dataError.empty()) {
        out << "The data path failed: " << report.dataError << "\n";
    }
    if (report.interrupted) {
        out << "Cut short by a signal.\n";
    }
    if (!report.putBack) {
        out << "Not every setting could be put back.\n";
    }
    // The same test decides between status 0 and 1 in exitStatus(), so the sentence and the status
    // agree for a run that was set up.
    out << (report.carriedEverything() ? "The line carried every byte it should"
                                       : "The line did not carry every byte it should");
    if (report.carriedEverything() && report.slowReader && report.flow == Flow::kNone) {
        out << " (the losses are the slow reader's, without flow control)";
    }
    out << ".\n";
}

// The object is put together by hand, so each text has to pass through jsonString() and each new
// key needs its own comma. There is no early return for a failed step: the key failed_step then
// holds the reason, and the lists are written with whatever the report has.
std::string toJson(const TrafficReport& report) {
    std::ostringstream j;
    j << "{\"flow\":" << jsonString(flowName(report.flow))
      << ",\"slow_reader\":" << (report.slowReader ? "true" : "false");
    j << ",\"failed_step\":";
    if (report.failedStep.empty()) {
        j << "null";
    } else {
        j << jsonString(report.failedStep);
    }
    j << ",\"data_error\":";
    if (report.dataError.empty()) {
        j << "null";
    } else {
        j << jsonString(report.dataError);
    }
    j << ",\"ends\":[";
    for (std::size_t i = 0; i < report.ends.size(); ++i) {
        const EndReport& e = report.ends[i];
        // The comma goes before each entry but the first, since JSON allows none after the last
        // one. An empty list comes out as [].
        j << (i ? "," : "") << "{\"name\":" << jsonString(e.name) << ",\"rate\":" << e.settings.rate
          << ",\"frame\":" << jsonString(frameText(e.settings.frame))
          << ",\"com_error\":" << e.comError << ",\"com_event\":" << e.comEvent << ",";
        counters(j, "counters_before", e.countersBefore);
        j << ",";
        counters(j, "counters_after", e.countersAfter);
        j << "}";
    }
    j << "],\"directions\":[";
    for (std::size_t i = 0; i < report.directions.size(); ++i) {
        const Direction& d = report.directions[i];
        const PatternCounts& c = d.counts;
        j << (i ? "," : "") << "{\"from\":" << jsonString(d.from) << ",\"to\":" << jsonString(d.to)
          << ",\"sent\":" << d.sent << ",\"received\":" << c.received
          << ",\"in_order\":" << c.inOrder << ",\"lost\":" << c.lost << ",\"damaged\":" << c.damaged
          << ",\"duplicated\":" << c.duplicated << ",\"out_of_order\":" << c.outOfOrder
          << ",\"seconds\":" << fixed(d.seconds, 6)
          << ",\"bytes_per_second\":" << fixed(d.bytesPerSecond(), 3)
          << ",\"ceiling\":" << fixed(d.ceiling, 3)
          << ",\"sender_paused\":" << (d.senderPaused ? "true" : "false") << "}";
    }
    j << "],\"put_back\":" << (report.putBack ? "true" : "false")
      << ",\"carried_everything\":" << (report.carriedEverything() ? "true" : "false")
      << ",\"exit_status\":" << exitStatus(report) << "}\n";
    return j.str();
}

} // namespace qpm::traffic
