/*
 * Translates port URIs into PortUri values and back. parsePortUri picks a parser by how the text
 * starts, and the answer is either a PortUri or a message about the first thing that is wrong. A
 * sim query is cut at '&' into parameters, and the value of its fail= at ',' into rules, each read
 * into a FailRule of its own. formatPortUri goes the other way and writes one fixed spelling,
 * which may differ from the one that was typed.
 */
#include "launcher/port_uri.h"

#include "dos/com_name.h"
#include "serial/hex.h"
#include "serial/packets.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace qpm::launcher {
namespace {

using dos::ComNameResult;
using dos::formatComName;
using dos::parseComName;

using Kind = PortUri::Kind;
using Wiring = serial::sim::Options::Wiring;

// Kept without a '?', because the bare word is a URI too.
constexpr std::string_view kSimPrefix = "sim";
constexpr std::string_view kTtyPrefix = "tty:";
constexpr std::string_view kRfc2217Prefix = "rfc2217://";

PortUriResult failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

PortUriResult success(PortUri uri) {
    return {std::move(uri), {}};
}

// Appended, not `"\"" + std::string(text)`: GCC 12 at -O3 warns falsely of an overlapping copy
// in that form (-Wrestrict).
std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

// A whole-text unsigned number in `base`, or nothing.
std::optional<std::uint32_t> wholeNumber(std::string_view text, int base) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    // from_chars stops at the first character that is not a digit in `base`, so `ptr` must have
    // reached the end: "62x" in hex reads 0x62 and is refused for the x. A number too big for 32
    // bits shows in `ec`.
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// One `fail=` rule, FN[:RC][@odd|@even]: FN a category-1 function the drivers know, in hex with
// an optional `h`; RC in decimal, 31 when left out; every call, or only the odd or even ones.
std::optional<std::string> parseFailRule(std::string_view rule, serial::sim::FailRule& parsed) {
    using Calls = serial::sim::FailRule::Calls;
    // The rule is taken apart from its end: the '@' part comes off first, then ':' parts the
    // function from the code. "62h:5@odd" gives kOdd, then function 0x62 and code 5.
    const auto at = rule.find('@');
    if (at != std::string_view::npos) {
        const std::string_view calls = rule.substr(at + 1);
        if (calls == "odd") {
            parsed.calls = Calls::kOdd;
        } else if (calls == "even") {
            parsed.calls = Calls::kEven;
        } else {
            return "bad " + quoted(rule.substr(at)) + " in fail= (@odd or @even)";
        }
        rule = rule.substr(0, at);
    }
    const auto colon = rule.find(':');
    // Without a ':' `colon` is npos, and substr then takes the whole rule.
    std::string_view function = rule.substr(0, colon);
    if (!function.empty() && (function.back() == 'h' || function.back() == 'H')) {
        function.remove_suffix(1);
    }
    const auto code = wholeNumber(function, 16);
    // The length limit also keeps the value within 0xFF for the cast below. One digit is enough,
    // but "062" is refused although its value would fit.
    if (function.size() > 2 || !code) {
        return "bad function " + quoted(rule.substr(0, colon)) +
               " in fail= (two hex digits, e.g. 62h)";
    }
    parsed.function = static_cast<std::uint8_t>(*code);
    if (serial::layoutOf(parsed.function) == nullptr) {
        return "unknown function " + quoted(rule.substr(0, colon)) +
               " in fail= (a function of category 1, e.g. 62h)";
    }
    // Without a ':' parsed.rc is left alone, and the default is the one FailRule starts with. A
    // ':' with nothing after it is refused, since an empty text is no number.
    if (colon != std::string_view::npos) {
        const std::string_view rcText = rule.substr(colon + 1);
        const auto rc = wholeNumber(rcText, 10);
        if (!rc || *rc == 0 || *rc > 65535) {
            return "bad return code " + quoted(rcText) + " in fail= (1 to 65535)";
        }
        parsed.rc = *rc;
    }
    return std::nullopt;
}

// `fail=` rules, comma-separated. A function is named once, or twice as FN@odd and FN@even.
std::optional<std::string> parseFailRules(std::string_view list,
                                          std::vector<serial::sim::FailRule>& rules) {
    using Calls = serial::sim::FailRule::Calls;
    // Only a wholly empty list is caught here. An empty item, such as the one after the comma in
    // "62h,", goes to parseFailRule and fails there as a bad function.
    if (list.empty()) {
        return "fail= needs at least one function, e.g. fail=62h";
    }
    while (true) {
        const auto comma = list.find(',');
        serial::sim::FailRule parsed;
        if (auto error = parseFailRule(list.substr(0, comma), parsed)) {
            return error;
        }
        // Two rules for a function clash when one call could match both. Odd and even calls never
        // meet, so "62h@odd,62h:5@even" is accepted, while "62h,62h@odd" is not, and a third rule
        // for the same function always clashes.
        for (const serial::sim::FailRule& earlier : rules) {
            if (earlier.function == parsed.function &&
                (earlier.calls == Calls::kEvery || parsed.calls == Calls::kEvery ||
                 earlier.calls == parsed.calls)) {
                const std::string fn = serial::hexCode(parsed.function) + "h";
                return "function " + fn + " is given twice in fail= (twice only as " + fn +
                       "@odd and " + fn + "@even)";
            }
        }
        rules.push_back(parsed);
        if (comma == std::string_view::npos) {
            return std::nullopt;
        }
        list.remove_prefix(comma + 1);
    }
}

PortUriResult parseSim(std::string_view query) {
    PortUri uri;
    uri.kind = Kind::kSim;
    // One flag serves both loop and peer=, so a repeat of either is refused just as the two
    // together are.
    bool wired = false;
    bool failsGiven = false;
    // The body runs at least once, so "sim?" and a trailing '&' as in "sim?loop&" both end as an
    // unknown, empty parameter.
    while (true) {
        const auto amp = query.find('&');
        const std::string_view param = query.substr(0, amp);
        const auto eq = param.find('=');
        const std::string_view name = param.substr(0, eq);
        // The value is empty both for "loop" and for "loop=", so the branches below look at `eq`
        // as well: "loop=" and a "peer" without '=' are unknown parameters.
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : param.substr(eq + 1);
        if (name == "loop" && eq == std::string_view::npos) {
            if (wired) {
                return failure("a simulated port takes one of peer= and loop");
            }
            wired = true;
            uri.sim.wiring = Wiring::kLoop;
        } else if (name == "peer" && eq != std::string_view::npos) {
            if (wired) {
                return failure("a simulated port takes one of peer= and loop");
            }
            // The URI does not say which COM port it is for, so a port that names itself gets
            // through here; takePort, which knows the number, refuses it.
            const ComNameResult peer = parseComName(value);
            if (peer.error) {
                return failure("peer=" + std::string(value) + ": " + *peer.error);
            }
            wired = true;
            uri.sim.wiring = Wiring::kPeer;
            uri.sim.peer = peer.number;
        } else if (name == "fail" && eq != std::string_view::npos) {
            if (failsGiven) {
                return failure("fail= is given twice (list the functions in one fail=)");
            }
            failsGiven = true;
            if (auto error = parseFailRules(value, uri.sim.fails)) {
                return failure(*error);
            }
        } else {
            return failure("unknown sim parameter " + quoted(param) +
                           " (use peer=COMm, loop or fail=FN[:RC],...)");
        }
        // Neither loop nor peer= is required: "sim?fail=62h" is complete, and its wiring keeps the
        // default.
        if (amp == std::string_view::npos) {
            return success(uri);
        }
        query.remove_prefix(amp + 1);
    }
}

PortUriResult parseTty(std::string_view path) {
    if (path.empty()) {
        return failure("no device path after tty: (e.g. tty:/dev/ttyUSB0)");
    }
    // A blank at either end is almost always a slip of quoting (`tty: /dev/ttyS0`), and opening
    // " /dev/ttyS0" would fail with a puzzling "no such device"; blanks inside are taken as given.
    constexpr std::string_view kBlanks = " \t\n\r\v\f";
    // front() and back() need at least one character, so the test for an empty path has to stay
    // ahead of this one.
    if (kBlanks.find(path.front()) != std::string_view::npos ||
        kBlanks.find(path.back()) != std::string_view::npos) {
        return failure("device path " + quoted(path) +
                       " begins or ends with white space (give the path without it)");
    }
    PortUri uri;
    uri.kind = Kind::kTty;
    uri.path = std::string(path);
    return success(uri);
}

PortUriResult parseRfc2217(std::string_view address) {
    std::string_view host;
    std::string_view portText;
    if (address.starts_with('[')) {
        const auto close = address.find(']');
        // When ']' ends the text, substr gives an empty view and the comparison fails without
        // reading past the end. In "[::1]:2217" `close` is 4, so the host is "::1" and the port
        // text "2217".
        if (close == std::string_view::npos || address.substr(close + 1, 1) != ":") {
            return failure("rfc2217:// needs [ADDRESS]:PORT for an IPv6 address");
        }
        host = address.substr(1, close - 1);
        portText = address.substr(close + 2);
    } else {
        // Searching from the right lets an IPv6 address without brackets be recognised: "::1:2217"
        // leaves "::1" as the host, and the colons in it bring the message about brackets.
        const auto colon = address.rfind(':');
        if (colon == std::string_view::npos) {
            return failure("rfc2217:// needs HOST:PORT, e.g. rfc2217://localhost:2217");
        }
        host = address.substr(0, colon);
        portText = address.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            return failure("rfc2217:// needs an IPv6 address in brackets, e.g. [::1]:2217");
        }
    }
    // Catches both ":2217" and "[]:2217".
    if (host.empty()) {
        return failure("rfc2217:// needs a host name or address before the port");
    }
    // Brackets belong only around an IPv6 address, and a control character names no host: both
    // would print a URI that reads back as another one.
    const bool control = std::any_of(host.begin(), host.end(), [](char c) {
        // Without the cast, a byte from 0x80 up is negative where char is signed and would count
        // as a control character.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (control || host.find_first_of("/?#@ []") != std::string_view::npos) {
        return failure("bad host " + quoted(host) + " in rfc2217://");
    }
    const auto port = wholeNumber(portText, 10);
    // The range has to be checked before the cast to 16 bits, which would turn 65537 into port 1.
    if (!port || *port == 0 || *port > 65535) {
        return failure("bad TCP port " + quoted(portText) + " in rfc2217:// (1 to 65535)");
    }
    PortUri uri;
    uri.kind = Kind::kRfc2217;
    uri.host = std::string(host);
    uri.tcpPort = static_cast<std::uint16_t>(*port);
    return success(uri);
}

} // namespace

PortUriResult parsePortUri(std::string_view text) {
    if (text == "none") {
        return success(PortUri{});
    }
    if (text == kSimPrefix) {
        PortUri unplugged;
        unplugged.kind = Kind::kSim;
        return success(unplugged);
    }
    // The '?' must follow at once, so a word that merely begins with "sim" falls through to the
    // unknown kinds.
    if (text.starts_with(kSimPrefix) && text.substr(kSimPrefix.size()).starts_with('?')) {
        return parseSim(text.substr(kSimPrefix.size() + 1));
    }
    if (text.starts_with(kTtyPrefix)) {
        return parseTty(text.substr(kTtyPrefix.size()));
    }
    if (text.starts_with('/')) {
        // The whole text is the path here, slash included. The result is the same as with the
        // prefix, so "/dev/ttyS0" is printed back as "tty:/dev/ttyS0".
        return parseTty(text);
    }
    if (text.starts_with(kRfc2217Prefix)) {
        return parseRfc2217(text.substr(kRfc2217Prefix.size()));
    }
    // `--port COM1=` ends here, with a message that says more than an unknown kind would.
    if (text.empty()) {
        return failure("no URI after = (use sim?..., none, tty:PATH or rfc2217://HOST:PORT)");
    }
    return failure("unknown kind of port (use sim?..., none, tty:PATH or rfc2217://HOST:PORT)");
}

std::string formatPortUri(const PortUri& uri) {
    switch (uri.kind) {
    case Kind::kNone:
        return "none";
    case Kind::kTty:
        return "tty:" + uri.path;
    case Kind::kRfc2217: {
        // parseRfc2217 stores the host without brackets. A colon can only come from an IPv6
        // address, so it tells when to put them back; without them the text would not parse again.
        const bool ipv6 = uri.host.find(':') != std::string::npos;
        return "rfc2217://" + (ipv6 ? "[" + uri.host + "]" : uri.host) + ":" +
               std::to_string(uri.tcpPort);
    }
    case Kind::kSim:
        break;
    }
    std::string text = "sim";
    // The first parameter is joined with '?' and each later one with '&'; a port with no
    // parameters stays plain "sim".
    char separator = '?';
    auto param = [&](const std::string& p) {
        text += separator;
        text += p;
        separator = '&';
    };
    if (uri.sim.wiring == Wiring::kPeer) {
        param("peer=" + formatComName(uri.sim.peer));
    } else if (uri.sim.wiring == Wiring::kLoop) {
        param("loop");
    }
    if (!uri.sim.fails.empty()) {
        std::string rules = "fail=";
        for (std::size_t i = 0; i < uri.sim.fails.size(); ++i) {
            char function[8];
            // The function is a single byte, so two digits, the h and the closing zero fill 4 of
            // the 8 bytes.
            std::snprintf(function, sizeof function, "%02Xh", uri.sim.fails[i].function);
            if (i != 0) {
                rules += ',';
            }
            rules += function;
            // A code equal to kDeviceFailure is not written; any other follows in decimal, the
            // base parseFailRule reads it in.
            if (uri.sim.fails[i].rc != serial::kDeviceFailure) {
                rules += ':';
                rules += std::to_string(uri.sim.fails[i].rc);
            }
            // The suffix goes after the code, since parseFailRule takes everything from the '@' on
            // as the choice of calls.
            rules += serial::sim::callsSuffix(uri.sim.fails[i].calls);
        }
        param(rules);
    }
    return text;
}

} // namespace qpm::launcher
