/*
 * Turns the command line into an Options value or one error message. parseOptions walks the
 * arguments once, starting from the default port map, and hands each --port to takePort, which
 * replaces one entry and records that it was given, with its text. The cables are checked only
 * after the last argument, because the two ends of one may be given in either order. The first
 * failure ends the parse. usageText prints the same default map that parsing starts from.
 */
#include "options/options.h"

#include "dos/com_name.h"
#include "options/port_drivers.h"
#include "options/qt_options.h"

namespace qpm::options {
namespace {

using dos::ComNameResult;
using dos::formatComName;
using dos::parseComName;

using WiringKind = serial::Wiring::Kind;

// Leaves the options empty whenever there is a message, the pairing that OptionsResult promises
// its callers.
OptionsResult failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

// Looks in one direction only: it says that `uri` names COM `number` as its peer, not that the
// peer names it back.
bool wiredTo(const PortUri& uri, int number) {
    const serial::Wiring wiring = wiringOf(uri);
    return wiring.kind == WiringKind::kPeer && wiring.peer == number;
}

// One `--port COMn=URI` into `options`.
std::optional<std::string> takePort(std::string_view value, Options& options,
                                    std::array<bool, dos::kPortCount>& given,
                                    std::array<std::string, dos::kPortCount>& texts) {
    const std::string prefix = "--port " + std::string(value) + ": ";
    // The first '=' ends the COM name, and later ones belong to the URI: COM1=sim?peer=COM2 splits
    // into COM1 and sim?peer=COM2.
    const auto eq = value.find('=');
    if (eq == std::string_view::npos) {
        return prefix + "expected COMn=URI";
    }
    const ComNameResult name = parseComName(value.substr(0, eq));
    if (name.error) {
        return prefix + *name.error;
    }
    const PortUriResult uri = parsePortUri(value.substr(eq + 1));
    if (!uri.uri) {
        return prefix + uri.error;
    }
    // checkCables would let this through: with COM1=sim?peer=COM1 the peer's entry is the port
    // itself, which does name COM1 back.
    if (wiredTo(*uri.uri, name.number)) {
        return prefix + "a port cannot be its own peer (use sim?loop)";
    }
    const auto index = static_cast<std::size_t>(name.number - 1);
    // The entry in options.ports cannot tell a repeat, since it holds a default from the start;
    // hence the separate flags.
    if (given[index]) {
        return prefix + formatComName(name.number) + " is given more than once";
    }
    // Nothing is stored until every check has passed, so a refused value leaves the options, flags
    // and texts as they were.
    given[index] = true;
    texts[index] = std::string(value);
    options.ports[index] = *uri.uri;
    return std::nullopt;
}

// A null-modem cable joins two ports both ways.
std::optional<std::string> checkCables(Options& options,
                                       const std::array<bool, dos::kPortCount>& given,
                                       const std::array<std::string, dos::kPortCount>& texts) {
    // With only --port COM1=tty:/dev/ttyS0 given, COM1 has no peer and is skipped; COM2 still has
    // its default peer COM1, which no longer names it back, so COM2 is unplugged.
    for (int n = 1; n <= dos::kPortCount; ++n) {
        PortUri& uri = options.ports[static_cast<std::size_t>(n - 1)];
        const serial::Wiring wiring = wiringOf(uri);
        if (wiring.kind != WiringKind::kPeer) {
            continue;
        }
        const int peer = wiring.peer;
        if (wiredTo(options.ports[static_cast<std::size_t>(peer - 1)], n)) {
            continue;
        }
        if (!given[static_cast<std::size_t>(n - 1)]) {
            // Called without a null test, so a driver that the default map wires to a peer has to
            // supply unplug in its row.
            uri.driver->unplug(uri.settings);
            continue;
        }
        // Reached only for a port the operator gave. COM1=sim?peer=COM3 alone ends here, since
        // COM3 is a loopback by default, and the hint reads --port COM3=sim?peer=COM1.
        return "--port " + texts[static_cast<std::size_t>(n - 1)] + ": " + formatComName(peer) +
               " is not wired back to " + formatComName(n) + " (give --port " +
               formatComName(peer) + "=sim?peer=" + formatComName(n) + ")";
    }
    return std::nullopt;
}

} // namespace

PortMap defaultPortMap() {
    // Both ends of a default cable have to name each other: checkCables treats a one-sided default
    // as rewired and unplugs it without a message.
    static constexpr std::array<std::string_view, dos::kPortCount> kDefaults{
        "sim?peer=COM2", "sim?peer=COM1", "sim?loop", "none"};
    PortMap map;
    for (std::size_t i = 0; i < map.size(); ++i) {
        // The result is dereferenced unchecked, so each default text must be one that parsePortUri
        // accepts.
        map[i] = *parsePortUri(kDefaults[i]).uri;
    }
    return map;
}

std::optional<std::string_view> optionValue(std::span<const std::string_view> args, std::size_t& i,
                                            std::string_view name) {
    const std::string_view arg = args[i];
    // The next argument is the value whatever it looks like, which lets `--script -` work; it also
    // means `--script --trace` names a file called --trace.
    if (arg == name && i + 1 < args.size()) {
        return args[++i];
    }
    // The size test comes first so that arg[name.size()] is in range. Requiring '=' there keeps
    // --portx=1 from matching --port. A bare `--port=` gives an empty value, which is not the same
    // as a missing one.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

OptionsResult parseOptions(std::span<const std::string_view> args) {
    Options options;
    std::array<bool, dos::kPortCount> given{};
    std::array<std::string, dos::kPortCount> texts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Captures `i` by reference: for `--port VALUE` the call moves the loop on to the value,
        // so it is not read again as an option.
        auto valueOf = [&](std::string_view name) { return optionValue(args, i, name); };
        if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--help" || arg == "-h") {
            // Only sets the flag and goes on, so a bad argument elsewhere on the line still fails
            // the parse.
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--port" || arg.starts_with("--port=")) {
            const auto value = valueOf("--port");
            if (!value) {
                return failure("--port needs COMn=URI");
            }
            if (auto error = takePort(*value, options, given, texts)) {
                return failure(*error);
            }
        } else if (arg == "--script" || arg.starts_with("--script=")) {
            const auto value = valueOf("--script");
            // `--script=` yields an empty value rather than none, so both cases are tested.
            if (!value || value->empty()) {
                return failure("--script needs a file name, or - for standard input");
            }
            if (options.script) {
                return failure("--script is given more than once");
            }
            options.script = std::string(*value);
        } else if (const QtOption qt = qtOptionAt(args, i); qt.count != 0) {
            // The platform's own names are tested before this branch, so they win over a Qt option
            // spelled the same. A count of zero means the argument is not Qt's.
            if (qt.valueMissing) {
                return failure(std::string(arg) + " needs a value (an option of Qt's window)");
            }
            // Copies the option together with its value, so that the window can pass both on to Qt
            // unchanged.
            options.qtOptions.insert(options.qtOptions.end(), args.begin() + static_cast<long>(i),
                                     args.begin() + static_cast<long>(i + qt.count));
            // The loop's own increment accounts for the last one: an option at i = 2 with count 2
            // sets i to 3, and the next pass starts at 4.
            i += qt.count - 1;
        } else if (arg.starts_with("-") && arg != "-") {
            // A lone "-" is not taken for an option and falls to the message below.
            return failure("unknown option " + std::string(arg) + " (see --help)");
        } else {
            return failure("unexpected argument " + std::string(arg) + " (see --help)");
        }
    }
    if (auto error = checkCables(options, given, texts)) {
        return failure(*error);
    }
    // Help is answered whatever else was given; a run without a window would drop Qt's options.
    if (!options.help && !options.qtOptions.empty() && (options.script || options.version)) {
        // Names the first Qt option given, and --script rather than --version when both are
        // present.
        return failure(options.qtOptions.front() + " is an option of Qt's window, and " +
                       (options.script ? "--script" : "--version") + " opens no window");
    }
    return {std::move(options), {}};
}

std::string usageText() {
    std::string text =
        "Usage: quorvel [--port COMn=URI]... [--trace] [--script FILE|-] [--help] [--version]\n"
        "               [QT-OPTION]...\n"
        "       quorvel --probe COMn|URI... [--port COMn=URI]... [--peer COMm | --loop] [--lines]\n"
        "               [--traffic] [--json FILE]\n"
        "       quorvel --traffic PORT (--loop | --peer PORT2) [--port COMn=URI]... [--rate N]\n"
        "               [--frame 8N1] [--flow none|rtscts|xonxoff] [--seconds N]\n"
        "               [--slow-reader MS] [--json FILE]\n"
        "\n"
        "  --port COMn=URI   what stands behind COMn (n = 1 to 4); repeatable\n"
        "  --trace           one line per DosOpen, DosClose and DosDevIOCtl\n"
        "  --script FILE     run headless: operator actions from FILE (- for standard input),\n"
        "                    the transcript on standard output\n"
        "  --help            this text\n"
        "  --version         the version\n";
    text += kQtOptionsUsage;
    text +=
        "\n"
        "  --probe PORT...   what each port really honours: reads every setting, tries legal\n"
        "                    values for every settable function, each followed by its query,\n"
        "                    prints a table (function, name, values tried, result, time per\n"
        "                    request) and puts every setting back; PORT is COMn or a port URI,\n"
        "                    several are probed in parallel, one child process each\n"
        "  --lines           let the probe switch DTR and RTS and send breaks (this resets many\n"
        "                    attached boards; without it those steps are listed as skipped)\n"
        "  --loop            a loopback plug is fitted: also check what arrives back\n"
        "  --peer COMm       a null-modem cable joins the port to COMm: also check the far end\n"
        "  --json FILE       the probe's report also as JSON (- for standard output)\n"
        "  --traffic         with --probe and --loop or --peer: a short traffic run at each\n"
        "                    honoured rate (8N1) and framing; one that does not carry data\n"
        "                    claims but does not\n"
        "  Probe exit status: 0 nothing claims but does not, 1 something claims but does not or\n"
        "  changes though refused, 2 bad usage, 3 the port could not be opened, no request\n"
        "  succeeded or the report could not be written, 128+N when signal N cut the run short\n"
        "  (the port is put back all the same); for several ports 1 when any port has such a\n"
        "  finding, else 3 when any was not probed\n"
        "  4 (before 1, for any port): a setting reads back otherwise than it was found\n"
        "\n"
        "  --traffic PORT    a counting pattern at full speed through a loopback plug (--loop)\n"
        "                    or a null-modem pair (--peer PORT2, both directions): bytes lost,\n"
        "                    damaged, duplicated and out of order, throughput against the\n"
        "                    line's ceiling, the driver's error and event words and counters;\n"
        "                    both ends are set as asked and put back afterwards\n"
        "  --rate N          the bit rate of both ends (default: each end's own)\n"
        "  --frame 8N1       data bits, parity (N, O, E, M, S) and stop bits (1, 1.5, 2)\n"
        "  --flow F          none (default), rtscts or xonxoff\n"
        "  --seconds N       how long to send (default 5)\n"
        "  --slow-reader MS  read each end only every MS milliseconds: with flow control\n"
        "                    nothing may be lost, without it the losses are counted\n"
        "  Traffic exit status: 0 the line carried every byte it should, 1 it did not, 2 bad\n"
        "  usage, 3 an end could not be opened or set up, 128+N when signal N cut it short\n"
        "\n"
        "Port URIs:\n";
    // Each driver brings its own usage lines, line ends included, so a new row in the table shows
    // up in the help without a change here.
    for (const serial::DriverRow* row : portDrivers()) {
        text += row->usage;
    }
    text += "\nDefault port map:\n";
    const PortMap map = defaultPortMap();
    for (int n = 1; n <= dos::kPortCount; ++n) {
        // Formatted from the real map, so the help follows any change to the defaults; the last
        // line reads COM4 = none.
        text += "  " + formatComName(n) + " = " +
                formatPortUri(map[static_cast<std::size_t>(n - 1)]) + "\n";
    }
    return text;
}

} // namespace qpm::options
