/*
 * Runs the --traffic command: parses its arguments, carries out the run on the chosen ports and
 * turns the outcome into a table, an optional JSON report and an exit status.
 * parseTrafficOptions() does all checking up front, so a usage error ends the command before any
 * signal handler or port map is installed. runTrafficCommand() then calls runTraffic() inside the
 * caller's withPorts, and the report comes back through a captured variable. Signals reach the run
 * through stopSignal, the one piece of global state, which is read once more at the end for the
 * exit status.
 */
#include "traffic/traffic_command.h"

#include "dos/com_name.h"
#include "options/port_uri.h"
#include "traffic/traffic_report.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sys/stat.h>
#include <thread>

namespace qpm::traffic {

namespace {

TrafficOptionsResult failure(std::string message) {
    return {std::nullopt, "--traffic: " + std::move(message)};
}

// Takes a number only if the whole text is one. The copy gives strtod the terminating zero a
// string_view need not have, and `end` must then reach its last character, so "57600x" fails.
// Writing the test as !(v > 0) also refuses NaN, and the upper bound refuses infinity.
std::optional<double> positiveNumber(std::string_view text) {
    if (text.empty() || text.size() > 32) {
        return std::nullopt;
    }
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !(v > 0) || v > 1e9) {
        return std::nullopt;
    }
    return v;
}

// A port named on the command line: a COM name, or a URI that takes the COM number `asCom`.
struct Named {
    // 0 when the port was given as a URI; parseTrafficOptions() then picks the number.
    int com = 0;
    std::optional<options::PortUri> uri;
};
// The COM name is tried first, and only text that is none is read as a URI. `why` is written just
// on failure, with the URI parser's reason inside.
std::optional<Named> readPort(std::string_view text, std::string& why) {
    const dos::ComNameResult com = dos::parseComName(text);
    if (!com.error) {
        return Named{com.number, std::nullopt};
    }
    const options::PortUriResult uri = options::parsePortUri(text);
    if (!uri.uri) {
        why = std::string(text) + ": neither COMn nor a port URI (" + uri.error + ")";
        return std::nullopt;
    }
    return Named{0, *uri.uri};
}

// 0 while no signal has come, otherwise the number of the latest one. It is an atomic because a
// handler may do very little beyond such a store, and other threads may read it.
std::atomic<int> stopSignal{0};
extern "C" void onStopSignal(int signal) {
    stopSignal.store(signal);
}

// Signals that end a process by default end the run early instead: the ends are put back.
class StopOnSignals {
  public:
    // The flag is cleared before the handlers go in; cleared after them, a signal arriving in
    // between would be forgotten.
    StopOnSignals() {
        stopSignal.store(0);
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], &action, &previous_[i]);
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previousPipe_); // a closed output is an error, not an end
    }
    // Gives back the actions saved by the constructor, so the handlers last exactly as long as the
    // object.
    ~StopOnSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
        sigaction(SIGPIPE, &previousPipe_, nullptr);
    }
    // A copy would put the saved actions back a second time, possibly over handlers installed
    // since.
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

  private:
    static constexpr std::array<int, 7> kSignals{SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                                 SIGALRM, SIGUSR1, SIGUSR2};
    // Slot i holds the former action of kSignals[i], so both arrays must keep the same length.
    std::array<struct sigaction, 7> previous_{};
    struct sigaction previousPipe_ {};
};

// The report replaces an earlier one only when written whole: beside it, then renamed over it.
// A device or FIFO is written into directly.
bool writeReport(const std::string& name, const std::string& text, std::ostream& out,
                 std::ostream& err) {
    if (name == "-") {
        out << text << std::flush;
        return static_cast<bool>(out);
    }
    struct stat st {};
    // A name that stat cannot find counts as a regular file to be created. Only regular files take
    // the way through ".partial", since renaming over a device or FIFO would replace it instead of
    // writing to it.
    const bool exists = ::stat(name.c_str(), &st) == 0;
    const bool regular = !exists || S_ISREG(st.st_mode);
    const std::string target = regular ? name + ".partial" : name;
    // "wx" creates the file and fails if it is already there. A .partial left by an earlier run is
    // therefore removed and the open tried once more; a second failure is reported.
    std::FILE* file = std::fopen(target.c_str(), regular ? "wx" : "w");
    if (file == nullptr && regular && errno == EEXIST) {
        std::remove(target.c_str());
        file = std::fopen(target.c_str(), "wx");
    }
    bool ok = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeErrno = errno;
    // fclose stands before `&& ok` so that the file is closed after a short write too. Its result
    // counts, because buffered text may reach the disk only here and a full disk then shows up
    // late.
    ok = file != nullptr && std::fclose(file) == 0 && ok;
    if (ok && regular) {
        // Renaming comes after a successful close, so `name` holds either the earlier report or
        // the complete new one.
        ok = std::rename(target.c_str(), name.c_str()) == 0;
    }
    if (!ok) {
        if (regular) {
            std::remove(target.c_str());
        }
        err << "quorvel: --json " << name << ": cannot write (" << std::strerror(writeErrno)
            << ")\n";
    }
    return ok;
}

} // namespace

bool wantsTraffic(std::span<const std::string_view> args) {
    return std::any_of(args.begin(), args.end(),
                       [](std::string_view a) { return a == "--traffic"; });
}

// Works in two stages. The loop takes the options one by one, collecting --port values and bare
// words; after it come the checks that need the whole line, such as exactly one port and either
// --loop or --peer. The first error found is returned and no options with it.
TrafficOptionsResult parseTrafficOptions(std::span<const std::string_view> args) {
    TrafficOptions o;
    std::vector<std::string_view> portOptions;
    std::vector<std::string_view> named;
    bool loop = false;
    std::optional<std::string_view> peer;
    bool rateGiven = false, frameGiven = false, flowGiven = false, secondsGiven = false,
         slowGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // The loop itself does not step over a value, so for the form --rate 57600 it relies on
        // optionValue() moving `i` on. That is why `i` is captured by reference.
        auto valueOf = [&](std::string_view name) { return options::optionValue(args, i, name); };
        // Marks an option as given and answers an error text the second time. Flags are needed
        // because a default, such as Flow::kNone, looks the same as a value the user gave.
        const auto once = [](bool& given, std::string_view name) -> std::optional<std::string> {
            if (given) {
                return std::string(name) + " is given more than once";
            }
            given = true;
            return std::nullopt;
        };
        if (arg == "--traffic") {
            continue;
        }
        if (arg == "--loop") {
            if (loop) {
                return failure("--loop is given more than once");
            }
            loop = true;
        } else if (arg == "--peer" || arg.starts_with("--peer=")) {
            const auto value = valueOf("--peer");
            if (!value || value->empty()) {
                return failure("--peer needs PORT2 (COMm or a port URI)");
            }
            if (peer) {
                return failure("--peer is given more than once");
            }
            peer = value;
        } else if (arg == "--rate" || arg.starts_with("--rate=")) {
            const auto value = valueOf("--rate");
            if (auto twice = once(rateGiven, "--rate")) {
                return failure(*twice);
            }
            const auto rate = value ? positiveNumber(*value) : std::nullopt;
            // 41h and 43h both carry the whole rate in 16 bits.
            if (!rate || *rate >= 65536.0) {
                return failure("--rate needs a bit rate up to 65535, e.g. --rate 57600");
            }
            o.line.rate = *rate;
        } else if (arg == "--frame" || arg.starts_with("--frame=")) {
            const auto value = valueOf("--frame");
            if (auto twice = once(frameGiven, "--frame")) {
                return failure(*twice);
            }
            const auto frame = value ? parseFrame(*value) : std::nullopt;
            if (!frame) {
                return failure("--frame needs data bits, parity and stop bits, e.g. 8N1, 7E2 "
                               "or 5N1.5");
            }
            o.line.frame = *frame;
        } else if (arg == "--flow" || arg.starts_with("--flow=")) {
            const auto value = valueOf("--flow");
            if (auto twice = once(flowGiven, "--flow")) {
                return failure(*twice);
            }
            if (value && *value == "none") {
                o.line.flow = Flow::kNone;
            } else if (value && *value == "rtscts") {
                o.line.flow = Flow::kRtsCts;
            } else if (value && *value == "xonxoff") {
                o.line.flow = Flow::kXonXoff;
            } else {
                return failure("--flow needs none, rtscts or xonxoff");
            }
        } else if (arg == "--seconds" || arg.starts_with("--seconds=")) {
            const auto value = valueOf("--seconds");
            if (auto twice = once(secondsGiven, "--seconds")) {
                return failure(*twice);
            }
            const auto seconds = value ? positiveNumber(*value) : std::nullopt;
            if (!seconds || *seconds > 86400) {
                return failure("--seconds needs a time in seconds, up to 86400");
            }
            // Multiplied before the cast, so parts of a second survive: 0.25 becomes 250 ms. The
            // limit of 86400 keeps the product at 86400000, well within a long.
            o.duration = std::chrono::milliseconds(static_cast<long>(*seconds * 1000));
        } else if (arg == "--slow-reader" || arg.starts_with("--slow-reader=")) {
            const auto value = valueOf("--slow-reader");
            if (auto twice = once(slowGiven, "--slow-reader")) {
                return failure(*twice);
            }
            const auto ms = value ? positiveNumber(*value) : std::nullopt;
            if (!ms || *ms > 60000) {
                return failure("--slow-reader needs milliseconds between reads, up to 60000");
            }
            o.slowReader = std::chrono::milliseconds(static_cast<long>(*ms));
        } else if (arg == "--json" || arg.starts_with("--json=")) {
            const auto value = valueOf("--json");
            if (!value || value->empty()) {
                return failure("--json needs a file name, or - for standard output");
            }
            if (o.json) {
                return failure("--json is given more than once");
            }
            o.json = std::string(*value);
        } else if (arg == "--port" || arg.starts_with("--port=")) {
            const auto value = valueOf("--port");
            if (!value) {
                return failure("--port needs COMn=URI");
            }
            // Both spellings, --port X and --port=X, are passed on as two words, and
            // parseOptions() gets them together after the loop to build one port map.
            portOptions.push_back("--port");
            portOptions.push_back(*value);
        } else if (arg.starts_with("-")) {
            // This must stay behind the known options. Whatever still begins with a dash is
            // refused, so a mistyped option is not mistaken for a port name.
            return failure("unknown option " + std::string(arg) + " (see --help)");
        } else {
            named.push_back(arg);
        }
    }
    const options::OptionsResult machine = options::parseOptions(portOptions);
    if (!machine.options) {
        return failure(machine.error);
    }
    // The map has to be in place before the URIs below are written into it; assigned later, it
    // would wipe them out.
    o.ports = machine.options->ports;
    if (named.size() != 1) {
        return failure(named.empty() ? "name the port: COMn or a port URI"
                                     : "one port, and its far end with --peer");
    }
    // Equal means both were given or neither was, and `loop` tells which of the two to complain
    // about.
    if (loop == peer.has_value()) {
        return failure(loop ? "--peer and --loop exclude each other"
                            : "say where the data comes back: --loop or --peer PORT2");
    }
    std::string why;
    const auto first = readPort(named.front(), why);
    if (!first) {
        return failure(why);
    }
    o.portName = std::string(named.front());
    std::optional<Named> second;
    if (peer) {
        second = readPort(*peer, why);
        if (!second) {
            return failure("--peer " + why);
        }
        o.peerName = std::string(*peer);
    }
    // URIs stand as COM1 and COM2 of a machine of their own.
    o.com = first->com != 0 ? first->com : 1;
    // ports[0] is the entry of COM1, so a URI given as PORT takes the place of whatever --port or
    // the default map put there.
    if (first->uri) {
        o.ports[0] = *first->uri;
    }
    if (second) {
        // A URI as peer becomes COM2, unless PORT is COM2 itself: then it becomes COM1 and goes
        // into ports[0]. With PORT COM3 and a URI as peer, the peer is 2 and ports[1] is replaced.
        o.peer = second->com != 0 ? second->com : (o.com == 2 ? 1 : 2);
        if (second->uri) {
            o.ports[static_cast<std::size_t>(o.peer - 1)] = *second->uri;
        }
        if (o.peer == o.com) {
            return failure("--peer " + o.peerName +
                           ": the port cannot be its own peer (use "
                           "--loop)");
        }
    }
    return {std::move(o), {}};
}

const char* trafficUsage() {
    return "       quorvel --traffic PORT (--loop | --peer PORT2) [--port COMn=URI]...\n"
           "               [--rate N] [--frame 8N1] [--flow none|rtscts|xonxoff]\n"
           "               [--seconds N] [--slow-reader MS] [--json FILE]\n";
}

// The table is written before the JSON report, so a report file that cannot be written does not
// cost the user the result.
int runTrafficCommand(std::span<const std::string_view> args, const WithPorts& withPorts,
                      std::ostream& out, std::ostream& err) {
    const TrafficOptionsResult parsed = parseTrafficOptions(args);
    if (!parsed.options) {
        err << "quorvel: " << parsed.error << "\n";
        return 2;
    }
    const TrafficOptions& o = *parsed.options;
    TrafficReport report;
    // Declared before the ports are installed and alive until the function returns, so a signal
    // that comes while the reports are written does not kill the process halfway through a file
    // either.
    const StopOnSignals stops;
    (void)withPorts(o.ports, [&] {
        TrafficSettings settings;
        settings.com = o.com;
        settings.peer = o.peer;
        settings.line = o.line;
        settings.duration = o.duration;
        settings.slowReader = o.slowReader;
        settings.sleep = [](std::chrono::microseconds d) { std::this_thread::sleep_for(d); };
        // The handler only sets a number; it is through this callback that the run learns of it
        // and can end in its normal way.
        settings.stopRequested = [] { return stopSignal.load() != 0; };
        // Progress goes to `err`, which keeps `out` for the table and for the JSON of --json -.
        settings.progress = [&err](std::string_view line) {
            err << "traffic " << line << "\n" << std::flush;
        };
        report = runTraffic(settings);
        return 0;
    });
    report.portName = o.portName;
    report.peerName = o.peerName;
    writeTable(out, report);
    out << std::flush;
    int status = exitStatus(report);
    // A report that could not be written turns the status into 3, even if the line carried
    // everything.
    if (o.json && !writeReport(*o.json, toJson(report), out, err)) {
        status = 3;
    }
    const int signal = stopSignal.load();
    // A signal outranks the other statuses, in the manner of shells: SIGINT, number 2, gives 130
    // and SIGTERM, number 15, gives 143.
    return signal != 0 ? 128 + signal : status;
}

} // namespace qpm::traffic
