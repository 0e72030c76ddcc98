/*
 * Turns a finished Report into a terminal table or a JSON document, and sums it up as an exit
 * status. Both writers name and count verdicts through the same helpers, so their summaries agree.
 * The table is built in memory and escaped in one pass before it reaches the stream, while JSON
 * strings are escaped one by one. readCounts finds its numbers by matching the exact text at the
 * start of what writeJson writes, so the two must change together.
 */
#include "probe/report.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string_view>

namespace qpm::probe {

namespace {

struct VerdictInfo {
    const char* text;
    const char* key;
};

// Entries stand in the order of the Verdict enumerators, because verdictText and verdictKey index
// by the enum's value. A new verdict needs its entry at the same position and a larger
// kVerdictCount; a count raised without an entry leaves null pointers here.
constexpr VerdictInfo kVerdicts[kVerdictCount] = {
    {"answers", "answers"},
    {"honoured", "honoured"},
    {"honoured, coupled", "honoured_coupled"},
    {"refused", "refused"},
    {"claims but does not", "claims_but_does_not"},
    {"changed though refused", "changed_though_refused"},
    {"fails", "fails"},
    {"not there", "not_there"},
    {"skipped", "skipped"},
    {"not wired", "not_wired"},
};

std::string hexFunction(std::uint8_t f) {
    if (f == 0) {
        return "-";
    }
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", f);
    return text;
}

// A skipped row shows no time in the table; writeJson prints the number whatever the verdict.
std::string milliseconds(const Row& r) {
    if (r.verdict == Verdict::kSkipped) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", r.milliseconds);
    return text;
}

std::string shownDetail(const Row& r) {
    if (!r.serversWord) {
        return r.detail;
    }
    return r.detail.empty() ? "(the server's word)" : r.detail + " (the server's word)";
}

// A text that fills its column still gets one space, so neighbours never run together: at width 4,
// "41h" gains one space and so does "abcd". Width is counted in bytes.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// The length of the UTF-8 character at the start of `s`, or 0 when it starts with none (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t utf8Length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The lead byte is read before any size check, so `s` must not be empty; jsonString calls this
    // only while bytes are left.
    const unsigned char lead = b(0);
    std::size_t n = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        code = lead & 0x07;
    } else {
        // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only begin overlong two-byte
        // forms, and 0xF5 upwards would pass U+10FFFF.
        return 0;
    }
    if (s.size() < n) {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        code = code << 6 | (b(i) & 0x3F);
    }
    // Two-byte overlong forms are already gone with their lead bytes; the longer ones show only in
    // the decoded value. E0 80 AF gives 0x2F, below 0x800, and ED A0 80 gives the surrogate
    // 0xD800. F4 is a valid lead, yet F4 90 80 80 gives 0x110000, hence the upper limit.
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? 0 : n;
}

void hexByte(std::string& out, unsigned char u) {
    char esc[8];
    std::snprintf(esc, sizeof esc, "\\x%02x", u);
    out += esc;
}

// Works byte by byte and knows no UTF-8: a two-byte character such as C3 A9 comes out as \xc3\xa9.
std::string escapedForTerminalText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (u < 0x20 || u >= 0x7F) {
            hexByte(out, u);
        } else {
            out += c;
        }
    }
    return out;
}

// Every line of `table` escaped, its line ends kept.
std::string escapedTable(const std::string& table) {
    // Line ends are cut out before escaping, which would turn each into \x0a, and are put back
    // afterwards. A last line without a line end gets none.
    std::string out;
    std::size_t start = 0;
    while (start < table.size()) {
        const auto end = table.find('\n', start);
        const auto stop = end == std::string::npos ? table.size() : end;
        out += escapedForTerminalText(std::string_view(table).substr(start, stop - start));
        if (end == std::string::npos) {
            break;
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}

void jsonString(std::ostream& out, const std::string& text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto u = static_cast<unsigned char>(text[i]);
        // Validity is tested first, so the branches below see either one ASCII byte or the lead of
        // a whole character. A lead byte is at least 0xC2 and matches none of the ASCII cases,
        // which is why those may step by one.
        const std::size_t n = utf8Length(std::string_view(text).substr(i));
        if (n == 0) {
            // As the text \xNN, whose backslash JSON writes doubled.
            json += "\\";
            hexByte(json, u);
            ++i;
        } else if (u == '\\') {
            json += "\\\\\\\\"; // the text \\, each backslash doubled for JSON
            ++i;
        } else if (u == '"') {
            json += "\\\"";
            ++i;
        } else if (u < 0x20 || u == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            json += esc;
            ++i;
        } else {
            // The whole character is copied at once; stopping inside it would make its
            // continuation bytes look like stray ones.
            json.append(text, i, n);
            i += n;
        }
    }
    json += '"';
    out << json;
}

} // namespace

std::string escapedForTerminal(const std::string& text) {
    return escapedForTerminalText(text);
}

std::string jsonQuoted(const std::string& text) {
    std::ostringstream out;
    jsonString(out, text);
    return out.str();
}

const char* verdictText(Verdict v) {
    return kVerdicts[static_cast<int>(v)].text;
}

const char* verdictKey(Verdict v) {
    return kVerdicts[static_cast<int>(v)].key;
}

int Report::count(Verdict v) const {
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [&](const Row& r) { return r.verdict == v; }));
}

std::string Report::title() const {
    return given.empty() ? port + " = " + device : given;
}

int exitStatusOf(const Report& r) {
    // A port that opened but answered nothing also ends here, before its findings or its
    // unrestored settings are looked at.
    if (!r.probed() || r.answered == 0) {
        return kExitNoPort;
    }
    if (!r.notRestored.empty()) {
        return kExitNotRestored;
    }
    // Refusals, failures and skipped rows do not count as findings: a report with only those still
    // exits with 0.
    if (r.count(Verdict::kClaimsButDoesNot) > 0 || r.count(Verdict::kChangedThoughRefused) > 0) {
        return kExitFound;
    }
    return kExitClean;
}

int combinedExitStatus(const std::vector<int>& statuses) {
    const auto any = [&](int status) {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    };
    // Here status 3 is weighed last, unlike in exitStatusOf: one port that could not be probed
    // must not hide what was found on another.
    if (any(kExitNotRestored)) {
        return kExitNotRestored;
    }
    if (any(kExitFound)) {
        return kExitFound;
    }
    // With 4 and 1 ruled out, whatever is not 0 counts as unprobed, a status outside the list
    // included. So 0, 3, 1 gives 1, 0 with 3 gives 3, and an empty list gives 0.
    const bool unprobed =
        std::any_of(statuses.begin(), statuses.end(), [](int s) { return s != kExitClean; });
    return unprobed ? kExitNoPort : kExitClean;
}

void writeTable(std::ostream& terminal, const Report& r) {
    // A device path, a server's or a driver's words may hold any byte: the table reaches the
    // terminal as the messages on standard error do.
    std::ostringstream out;
    out << "Port " << r.title() << "\n";
    if (!r.probed()) {
        // A port that was not probed gets these two lines alone, with no columns, restore note or
        // summary.
        out << "  not probed: " << r.openProblem << "\n";
        terminal << escapedTable(out.str());
        return;
    }
    // The starting widths are the lengths of the headings Name, Tried and Result, so a heading
    // fits even over shorter values or no rows.
    std::size_t nameWidth = 4, triedWidth = 5, resultWidth = 6;
    for (const Row& row : r.rows) {
        nameWidth = std::max(nameWidth, row.name.size());
        triedWidth = std::max(triedWidth, row.tried.size());
        resultWidth = std::max(resultWidth, std::string(verdictText(row.verdict)).size());
    }
    out << padded("Fn", 4) << padded("Name", nameWidth + 1) << padded("Tried", triedWidth + 1)
        << padded("Result", resultWidth + 1) << padded("ms", 9) << "Detail\n";
    for (const Row& row : r.rows) {
        std::string line = padded(hexFunction(row.function), 4) + padded(row.name, nameWidth + 1) +
                           padded(row.tried, triedWidth + 1) +
                           padded(verdictText(row.verdict), resultWidth + 1) +
                           padded(milliseconds(row), 9) + shownDetail(row);
        // A row with an empty detail would otherwise end in the padding of the ms column.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out << line << "\n";
    }
    if (std::any_of(r.rows.begin(), r.rows.end(), [](const Row& row) { return row.serversWord; })) {
        out << "(the server's word): the server answered so; nothing on this machine saw the port "
               "do it.\n";
    }
    if (r.reopened > 0) {
        out << "The port stopped answering " << r.reopened << (r.reopened == 1 ? " time" : " times")
            << "; each time it was closed and opened again.\n";
    }
    if (r.gaveUp) {
        out << "The port stopped answering: the rest was not tried.\n";
    }
    if (r.interrupted) {
        out << "Interrupted: the trials stopped early; "
            << (r.notRestored.empty() ? "the port was put back.\n"
                                      : "the port could not be put back in full.\n");
    }
    if (r.notRestored.empty()) {
        out << "Restored: every setting the probe changed reads back as it was found.\n";
    } else {
        out << "Could not be restored (the port is left changed):\n";
        for (const std::string& line : r.notRestored) {
            out << "  " << line << "\n";
        }
    }
    if (!r.serversWord.empty()) {
        out << "The server's word, not seen on the device (not counted above):\n";
        for (const std::string& line : r.serversWord) {
            out << "  " << line << "\n";
        }
    }
    if (!r.caveats.empty()) {
        out << "Never read back by this driver, on any port (not counted above):\n";
        for (const std::string& line : r.caveats) {
            out << "  " << line << "\n";
        }
    }
    out << "Summary:";
    bool first = true;
    // Verdicts without rows are left out here, whereas writeJson lists them with 0 because
    // readCounts needs each key.
    for (int v = 0; v < kVerdictCount; ++v) {
        const int n = r.count(static_cast<Verdict>(v));
        if (n > 0) {
            out << (first ? " " : ", ") << n << " " << verdictText(static_cast<Verdict>(v));
            first = false;
        }
    }
    out << "; " << r.requests << " requests\n";
    terminal << escapedTable(out.str());
}

void writeJson(std::ostream& out, const Report& r) {
    // The summary comes first, on a line of its own, for readCounts.
    out << "{\"summary\": {";
    for (int v = 0; v < kVerdictCount; ++v) {
        out << (v ? ", " : "") << '"' << verdictKey(static_cast<Verdict>(v))
            << "\": " << r.count(static_cast<Verdict>(v));
    }
    // This must stay the first closing brace of the document, since readCounts cuts the summary
    // there; a nested object before it would hide the later keys.
    out << ", \"not_restored\": " << r.notRestored.size() << "},\n";
    out << " \"port\": ";
    jsonString(out, r.port);
    out << ", \"device\": ";
    jsonString(out, r.device);
    out << ", \"title\": ";
    jsonString(out, r.title());
    out << ", \"open_rc\": " << r.openRc << ", \"probed\": " << (r.probed() ? "true" : "false");
    // These two keys exist only for a port that was not probed, so a consumer has to treat them as
    // optional.
    if (!r.probed()) {
        out << ", \"problem\": ";
        jsonString(out, r.openProblem);
        out << ", \"open_reason\": ";
        jsonString(out, r.openReason);
    }
    out << ", \"interrupted\": " << (r.interrupted ? "true" : "false")
        << ", \"gave_up\": " << (r.gaveUp ? "true" : "false") << ", \"reopened\": " << r.reopened
        << ", \"requests\": " << r.requests
        << ", \"restored\": " << (r.notRestored.empty() ? "true" : "false")
        << ", \"exit\": " << exitStatusOf(r) << ",\n";
    out << " \"rows\": [";
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const Row& row = r.rows[i];
        out << (i ? ",\n  " : "\n  ") << "{\"function\": ";
        jsonString(out, hexFunction(row.function));
        out << ", \"name\": ";
        jsonString(out, row.name);
        out << ", \"tried\": ";
        jsonString(out, row.tried);
        out << ", \"result\": ";
        // Rows carry the table's wording ("honoured, coupled"), while the summary uses the key
        // ("honoured_coupled").
        jsonString(out, verdictText(row.verdict));
        out << ", \"detail\": ";
        // The detail goes out without the suffix shownDetail adds; server_word carries that as a
        // flag of its own.
        jsonString(out, row.detail);
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.3f", row.milliseconds);
        out << ", \"ms\": " << ms << ", \"reason\": ";
        jsonString(out, row.reason);
        out << ", \"server_word\": " << (row.serversWord ? "true" : "false") << "}";
    }
    // The name not_restored occurs twice: as a count in the summary and as the lines themselves
    // here. readCounts stops before this one.
    out << "],\n \"not_restored\": [";
    for (std::size_t i = 0; i < r.notRestored.size(); ++i) {
        out << (i ? ", " : "");
        jsonString(out, r.notRestored[i]);
    }
    out << "],\n \"servers_word\": [";
    for (std::size_t i = 0; i < r.serversWord.size(); ++i) {
        out << (i ? ", " : "");
        jsonString(out, r.serversWord[i]);
    }
    out << "],\n \"caveats\": [";
    for (std::size_t i = 0; i < r.caveats.size(); ++i) {
        out << (i ? ", " : "");
        jsonString(out, r.caveats[i]);
    }
    out << "]}\n";
}

bool readCounts(const std::string& json, Counts& counts) {
    const auto end = json.find('}');
    if (!json.starts_with("{\"summary\": {") || end == std::string::npos) {
        return false;
    }
    const std::string summary = json.substr(0, end);
    auto number = [&](const std::string& key, int& into) {
        // With both quotes and the colon in the search text, "refused" cannot match the tail of
        // "changed_though_refused", whatever the order of the keys.
        const std::string quoted = "\"" + key + "\": ";
        const auto at = summary.find(quoted);
        if (at == std::string::npos) {
            return false;
        }
        // atoi stops at the comma after the number, or at the end of the text for the last one, as
        // the brace was cut off.
        into = std::atoi(summary.c_str() + at + quoted.size());
        return true;
    };
    for (int v = 0; v < kVerdictCount; ++v) {
        // Counts read before a missing key are already stored, so after false the contents of
        // `counts` may be partly filled and mean nothing.
        if (!number(verdictKey(static_cast<Verdict>(v)), counts.byVerdict[v])) {
            return false;
        }
    }
    return number("not_restored", counts.notRestored);
}

} // namespace qpm::probe
