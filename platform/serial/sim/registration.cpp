/*
 * Turns the text of a simulated port's URI into settings and back, and hands the driver's entry
 * points out as one table row. Text goes through parse to parseQuery, and from there fail rules go
 * to parseFailRules; the first error ends the parse and comes back as a message instead of
 * settings. The other functions take those settings as a std::any that must hold Options, or the
 * cast throws. Ports made with the same `shared` slot sit on one bench, which is what lets peers
 * be cabled together.
 */
#include "serial/sim/registration.h"

#include "serial/hex.h"
#include "serial/packets.h"
#include "serial/sim/sim.h"

#include <cstdio>
#include <vector>

namespace qpm::serial::sim {
namespace {

using uri::failure;
using uri::quoted;
using uri::wholeNumber;
using Calls = FailRule::Calls;

constexpr std::string_view kScheme = "sim";

// One `fail=` rule, FN[:RC][@odd|@even]: FN a category-1 function the drivers know, in hex with
// an optional `h`; RC in decimal, 31 when left out; every call, or only the odd or even ones.
std::optional<std::string> parseFailRule(std::string_view rule, FailRule& parsed) {
    // The suffix is cut off first, so that the colon search below sees just FN[:RC]. "62h:5@odd"
    // sets kOdd and leaves "62h:5", then function "62" and return code 5.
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
    std::string_view function = rule.substr(0, colon);
    // The h is no hex digit and has to go before the number is read; the empty check guards
    // back(), as a rule like ":5" has no function text.
    if (!function.empty() && (function.back() == 'h' || function.back() == 'H')) {
        function.remove_suffix(1);
    }
    const auto code = wholeNumber(function, 16);
    // The length limit keeps the value at FFh or below, so the cast to one byte loses nothing. It
    // also refuses padded forms such as "062h".
    if (function.size() > 2 || !code) {
        return "bad function " + quoted(rule.substr(0, colon)) +
               " in fail= (two hex digits, e.g. 62h)";
    }
    parsed.function = static_cast<std::uint8_t>(*code);
    if (layoutOf(parsed.function) == nullptr) {
        return "unknown function " + quoted(rule.substr(0, colon)) +
               " in fail= (a function of category 1, e.g. 62h)";
    }
    // Without a colon parsed.rc keeps the default that FailRule gives it.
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
std::optional<std::string> parseFailRules(std::string_view list, std::vector<FailRule>& rules) {
    if (list.empty()) {
        return "fail= needs at least one function, e.g. fail=62h";
    }
    // Each pass takes the text up to the next comma; the pass that finds none is the last. A
    // trailing comma therefore leads to one more pass with an empty rule instead of being ignored.
    while (true) {
        const auto comma = list.find(',');
        FailRule parsed;
        if (auto error = parseFailRule(list.substr(0, comma), parsed)) {
            return error;
        }
        // Keeps at most one rule in force for a given call of a function: "62h@odd,62h@even"
        // passes, while "62h,62h@odd" is refused because the first rule already covers the odd
        // calls.
        for (const FailRule& earlier : rules) {
            if (earlier.function == parsed.function &&
                (earlier.calls == Calls::kEvery || parsed.calls == Calls::kEvery ||
                 earlier.calls == parsed.calls)) {
                const std::string fn = hexCode(parsed.function) + "h";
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

// Takes the parameters in any order, split at each '&'. An empty parameter, from "sim?" or a
// trailing '&', matches no name and fails as unknown.
DriverUri parseQuery(std::string_view query, const PortNames& names) {
    Options options;
    bool wired = false;
    bool failsGiven = false;
    while (true) {
        const auto amp = query.find('&');
        const std::string_view param = query.substr(0, amp);
        const auto eq = param.find('=');
        const std::string_view name = param.substr(0, eq);
        // The value is empty for both "loop" and "loop=", so the branches below test eq itself to
        // tell a bare word from a parameter with a value.
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : param.substr(eq + 1);
        if (name == "loop" && eq == std::string_view::npos) {
            // One flag serves loop and peer=, so a repeat of either is refused just like a mix of
            // the two.
            if (wired) {
                return failure("a simulated port takes one of peer= and loop");
            }
            wired = true;
            options.wiring = Options::Wiring::kLoop;
        } else if (name == "peer" && eq != std::string_view::npos) {
            if (wired) {
                return failure("a simulated port takes one of peer= and loop");
            }
            std::string why;
            const std::optional<int> peer = names.read(value, why);
            if (!peer) {
                return failure("peer=" + std::string(value) + ": " + why);
            }
            wired = true;
            options.wiring = Options::Wiring::kPeer;
            options.peer = *peer;
        } else if (name == "timed" && eq == std::string_view::npos) {
            if (options.timed) {
                return failure("timed is given twice");
            }
            options.timed = true;
        } else if (name == "fail" && eq != std::string_view::npos) {
            if (failsGiven) {
                return failure("fail= is given twice (list the functions in one fail=)");
            }
            failsGiven = true;
            if (auto error = parseFailRules(value, options.fails)) {
                return failure(*error);
            }
        } else {
            return failure("unknown sim parameter " + quoted(param) +
                           " (use peer=COMm, loop, timed or fail=FN[:RC],...)");
        }
        if (amp == std::string_view::npos) {
            return {options, {}};
        }
        query.remove_prefix(amp + 1);
    }
}

// An empty optional means the text is not of this scheme ("simple", for one), whereas a bad query
// after "sim?" yields a DriverUri that carries the failure.
std::optional<DriverUri> parse(std::string_view text, const PortNames& names) {
    if (text == kScheme) {
        return DriverUri{Options{}, {}};
    }
    if (text.starts_with(kScheme) && text.substr(kScheme.size()).starts_with('?')) {
        return parseQuery(text.substr(kScheme.size() + 1), names);
    }
    return std::nullopt;
}

// Writes a fixed order, wiring, timed, then fail, whatever order was parsed: "sim?timed&loop"
// comes back as "sim?loop&timed". The separator turns from '?' to '&' after the first parameter,
// so settings with nothing to tell give the bare scheme.
std::string format(const std::any& settings, const PortNames& names) {
    const auto& options = std::any_cast<const Options&>(settings);
    std::string text(kScheme);
    char separator = '?';
    auto param = [&](const std::string& p) {
        text += separator;
        text += p;
        separator = '&';
    };
    if (options.wiring == Options::Wiring::kPeer) {
        param("peer=" + names.write(options.peer));
    } else if (options.wiring == Options::Wiring::kLoop) {
        param("loop");
    }
    if (options.timed) {
        param("timed");
    }
    if (!options.fails.empty()) {
        std::string rules = "fail=";
        for (std::size_t i = 0; i < options.fails.size(); ++i) {
            char function[8];
            std::snprintf(function, sizeof function, "%02Xh", options.fails[i].function);
            if (i != 0) {
                rules += ',';
            }
            rules += function;
            // The default code is left out, and the code goes before the calls suffix because
            // parseFailRule cuts at '@' before it looks for the colon.
            if (options.fails[i].rc != kDeviceFailure) {
                rules += ':';
                rules += std::to_string(options.fails[i].rc);
            }
            rules += callsSuffix(options.fails[i].calls);
        }
        param(rules);
    }
    return text;
}

// The machine's simulated ports share one bench: the cables run between its ports.
struct SharedBench final : SharedByPorts {
    Bench bench;
};

// The first call fills the caller's slot and later calls reuse it. The cast is unchecked, so the
// slot must never hold another driver's SharedByPorts.
std::unique_ptr<Device> make(const std::any& settings, int number,
                             std::unique_ptr<SharedByPorts>& shared) {
    if (!shared) {
        shared = std::make_unique<SharedBench>();
    }
    return static_cast<SharedBench&>(*shared).bench.makeDevice(
        number, std::any_cast<const Options&>(settings));
}

Wiring wiring(const std::any& settings) {
    const auto& options = std::any_cast<const Options&>(settings);
    switch (options.wiring) {
    case Options::Wiring::kPeer:
        return {Wiring::Kind::kPeer, options.peer};
    case Options::Wiring::kLoop:
        return {Wiring::Kind::kLoop, 0};
    case Options::Wiring::kUnplugged:
        break;
    }
    return {Wiring::Kind::kUnplugged, 0};
}

// The cast to a reference changes the Options inside `settings` itself; timed and the fail rules
// stay as they were.
void unplug(std::any& settings) {
    auto& options = std::any_cast<Options&>(settings);
    options.wiring = Options::Wiring::kUnplugged;
    options.peer = 0;
}

} // namespace

// The usage text repeats what the parser accepts, including the default code 31, so a change to
// the syntax has to be made in both places.
const DriverRow kRegistration{
    .scheme = kScheme,
    .form = "sim?...",
    .usage =
        "  sim?peer=COMm             simulated port, null-modem cable to COMm (which names it "
        "back)\n"
        "  sim?loop                  simulated port with a loopback plug\n"
        "  sim?...&timed             the port keeps time like a UART: each character takes its\n"
        "                            bit time, queues drain and fill at that pace, CTS and XOFF\n"
        "                            hold the transmitter, a far end at another rate or framing\n"
        "                            receives damaged characters\n"
        "  sim?...&fail=FN[:RC][@odd|@even],...\n"
        "                            every call of function FN (hex, e.g. 62h) fails with RC\n"
        "                            (decimal, default 31) and fills no packet; with @odd only\n"
        "                            its 1st, 3rd, 5th... call on the port, with @even its 2nd,\n"
        "                            4th...; a function once, or twice as FN@odd and FN@even\n",
    .parse = &parse,
    .format = &format,
    .make = &make,
    .wiring = &wiring,
    .unplug = &unplug,
    .cannotReadBack = {},
};

} // namespace qpm::serial::sim
