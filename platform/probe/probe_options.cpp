/*
 * Turns the words after the program's name into a ProbeOptions, or into one message saying why
 * not. parseProbeOptions works in two passes: a loop that collects the words in whatever order
 * they come, then checks that need them all, such as --peer against the probed port. The collected
 * --port words go through the general option parser to make the port map. singlePort then works
 * out the machine for the first target; both the wiring check here and the probe itself call it,
 * so they judge the same ports.
 */
#include "probe/probe_options.h"

#include "dos/com_name.h"
#include "options/options.h"
#include "options/port_uri.h"
#include "options/qt_options.h"

#include <algorithm>

namespace qpm::probe {

namespace {

// A result without options is how the caller tells a refusal.
ProbeOptionsResult failure(std::string message) {
    return {std::nullopt, "--probe: " + std::move(message)};
}

using WiringKind = serial::Wiring::Kind;

// Looks at one end of the cable: what `uri` says of itself, not what port `number` says back. An
// unknown wiring answers false, so a caller that must let it pass tests kUnknown first.
bool wiredTo(const options::PortUri& uri, int number) {
    const serial::Wiring wiring = options::wiringOf(uri);
    return wiring.kind == WiringKind::kPeer && wiring.peer == number;
}

// "COM1 (sim?loop)"
std::string described(const SinglePort& single, int com) {
    return dos::formatComName(com) + " (" +
           options::formatPortUri(single.ports[static_cast<std::size_t>(com - 1)]) + ")";
}

// The second end the port map contradicts, where its drivers know the wiring: checks at a peer
// the port is not cabled to, or at a loopback plug it lacks, would report findings of their own
// making. A real line's other end is the operator's word.
std::optional<std::string> contradictedSecondEnd(const ProbeOptions& options,
                                                 std::string_view peerText) {
    // Needs at least one target, which the parser has checked by then. With several targets the
    // second end is still kNone, and the answer is nothing.
    const SinglePort single = singlePort(options);
    const serial::Wiring wiring =
        options::wiringOf(single.ports[static_cast<std::size_t>(single.com - 1)]);
    if (options.secondEnd == SecondEnd::kLoop) {
        if (wiring.kind != WiringKind::kUnknown && wiring.kind != WiringKind::kLoop) {
            return "--loop: " + described(single, single.com) + " has no loopback plug";
        }
        return std::nullopt;
    }
    if (options.secondEnd != SecondEnd::kPeer) {
        return std::nullopt;
    }
    const std::string prefix = "--peer " + std::string(peerText) + ": ";
    // The near end is asked first: if COM1 is wired to COM2, --peer COM3 stops here with COM1
    // named as the port at fault.
    if (wiring.kind != WiringKind::kUnknown &&
        !wiredTo(single.ports[static_cast<std::size_t>(single.com - 1)], options.peer)) {
        return prefix + described(single, single.com) + " is not wired to " +
               dos::formatComName(options.peer);
    }
    const options::PortUri& far = single.ports[static_cast<std::size_t>(options.peer - 1)];
    // The far end must agree too. If COM1 names COM2 but COM2 names COM3, the test above passes
    // and this one refuses, describing COM2.
    if (options::wiringOf(far).kind != WiringKind::kUnknown && !wiredTo(far, single.com)) {
        return prefix + described(single, options.peer) + " is not wired to " +
               dos::formatComName(single.com);
    }
    return std::nullopt;
}

} // namespace

bool wantsProbe(std::span<const std::string_view> args) {
    // Just the exact word counts, wherever it stands; "--probe=COM1" does not.
    return std::any_of(args.begin(), args.end(), [](std::string_view a) { return a == "--probe"; });
}

ProbeOptionsResult parseProbeOptions(std::span<const std::string_view> args) {
    ProbeOptions options;
    std::vector<std::string_view> portOptions;
    // Both are kept aside until the loop ends, since they are checked against each other and
    // against targets that may come later.
    bool loop = false;
    std::optional<std::string_view> peer;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        auto valueOf = [&](std::string_view name) { return options::optionValue(args, i, name); };
        if (arg == "--probe") {
            continue;
        }
        if (arg == "--lines") {
            options.lines = true;
        } else if (arg == "--traffic") {
            options.traffic = true;
        } else if (arg == "--loop") {
            // Unlike --lines and --traffic, which may be repeated without effect, a second --loop
            // is refused.
            if (loop) {
                return failure("--loop is given more than once");
            }
            loop = true;
        } else if (arg == "--peer" || arg.starts_with("--peer=")) {
            const auto value = valueOf("--peer");
            if (!value) {
                return failure("--peer needs COMm");
            }
            // The last of two would win without a word, and the other end checked be not the
            // one the operator meant.
            if (peer) {
                return failure("--peer is given more than once");
            }
            peer = value;
        } else if (arg == "--json" || arg.starts_with("--json=")) {
            const auto value = valueOf("--json");
            if (!value || value->empty()) {
                return failure("--json needs a file name, or - for standard output");
            }
            if (options.json) {
                return failure("--json is given more than once");
            }
            options.json = std::string(*value);
        } else if (arg == "--port" || arg.starts_with("--port=")) {
            const auto value = valueOf("--port");
            if (!value) {
                return failure("--port needs COMn=URI");
            }
            // Both spellings, "--port X" and "--port=X", are stored as two words, and stored
            // twice: as views for the general parser below, and as owned strings in the options,
            // which outlive `args`.
            portOptions.push_back("--port");
            portOptions.push_back(*value);
            options.portArgs.push_back("--port");
            options.portArgs.emplace_back(*value);
        } else if (options::qtOptionAt(args, i).count != 0) {
            // Tested before the general "-" case below, so that a Qt option gets this reason and
            // not "unknown option".
            return failure(std::string(arg) +
                           " is an option of Qt's window, and --probe opens no window");
        } else if (arg.starts_with("-")) {
            return failure("unknown option " + std::string(arg) + " (see --help)");
        } else {
            // A COM name is tried before a URI. A target holds one or the other: the number with
            // an empty URI, or 0 with the URI's text.
            const dos::ComNameResult com = dos::parseComName(arg);
            if (!com.error) {
                options.targets.push_back({com.number, {}});
                continue;
            }
            const options::PortUriResult uri = options::parsePortUri(arg);
            if (!uri.uri) {
                return failure(std::string(arg) + ": neither COMn nor a port URI (" + uri.error +
                               ")");
            }
            // The text is written back from the parsed form, since singlePort parses it again
            // without looking for an error.
            options.targets.push_back({0, options::formatPortUri(*uri.uri)});
        }
    }
    const options::OptionsResult machine = options::parseOptions(portOptions);
    if (!machine.options) {
        return failure(machine.error);
    }
    options.ports = machine.options->ports;
    // This must come before the checks below, which read targets.front().
    if (options.targets.empty()) {
        return failure("name the ports to probe: COMn or port URIs");
    }
    if (loop && peer) {
        return failure("--peer and --loop exclude each other");
    }
    if (options.traffic && !loop && !peer) {
        return failure("--traffic needs the line's other end: --loop or --peer COMm");
    }
    // The wiring check and singlePort look at the first target alone, so a second end cannot be
    // matched to several ports.
    if ((loop || peer) && options.targets.size() != 1) {
        return failure(std::string(loop ? "--loop" : "--peer") + " needs a single port");
    }
    if (loop) {
        options.secondEnd = SecondEnd::kLoop;
    }
    if (peer) {
        const dos::ComNameResult com = dos::parseComName(*peer);
        if (com.error) {
            return failure("--peer " + std::string(*peer) + ": " + *com.error);
        }
        const ProbeTarget& target = options.targets.front();
        // A URI target has number 0 and is probed as COM1, so `--probe sim?loop --peer COM1` is
        // refused as its own peer.
        const int probed = target.com != 0 ? target.com : 1;
        if (com.number == probed) {
            return failure("--peer " + std::string(*peer) +
                           ": the port cannot be its own peer "
                           "(use --loop)");
        }
        options.secondEnd = SecondEnd::kPeer;
        options.peer = com.number;
    }
    if (options.targets.size() == 1 && options.targets.front().com == 0) {
        for (const std::string& given : options.portArgs) {
            // "COM1=sim?loop" is cut at its first '=' to "COM1" and refused, because singlePort
            // would overwrite that entry. The "--port" words in the list hold no '=' and are tried
            // whole, without matching.
            const dos::ComNameResult com =
                dos::parseComName(std::string_view(given).substr(0, given.find('=')));
            if (!com.error && com.number == 1) {
                return failure("a port URI is probed as COM1: leave out --port COM1=...");
            }
        }
    }
    // Comes last because it reads the port map, the second end and the peer number set above. The
    // peer's text is passed as typed, for the message.
    if (auto contradicted = contradictedSecondEnd(options, peer.value_or(""))) {
        return failure(*contradicted);
    }
    return {std::move(options), {}};
}

SinglePort singlePort(const ProbeOptions& options) {
    // Works on a copy of the port map, so `options` stays as parsed and repeated calls give the
    // same answer.
    SinglePort single{options.ports, 1};
    const ProbeTarget& target = options.targets.front();
    if (target.com != 0) {
        single.com = target.com;
        return single;
    }
    // The URI takes COM1's place in the map, whatever stood there. The result is used unchecked:
    // the parser stored text that came from a valid URI.
    single.ports[0] = *options::parsePortUri(target.uri).uri;
    // A simulated port wired to COM1 has lost its other end, unless the URI names it back.
    for (int n = 2; n <= dos::kPortCount; ++n) {
        options::PortUri& uri = single.ports[static_cast<std::size_t>(n - 1)];
        // If COM2 is wired to COM1, it stays plugged when the new COM1 names COM2, and is
        // unplugged when it names COM3 or no peer. An unknown wiring is left alone.
        if (wiredTo(uri, 1) && !wiredTo(single.ports[0], n)) {
            uri.driver->unplug(uri.settings);
        }
    }
    return single;
}

} // namespace qpm::probe
