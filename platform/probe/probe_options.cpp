#include "probe/probe_options.h"

#include "dos/com_name.h"
#include "options/options.h"
#include "options/port_uri.h"

#include <algorithm>

namespace qpm::probe {

namespace {

ProbeOptionsResult failure(std::string message) {
    return {std::nullopt, "--probe: " + std::move(message)};
}

} // namespace

bool wantsProbe(std::span<const std::string_view> args) {
    return std::any_of(args.begin(), args.end(), [](std::string_view a) { return a == "--probe"; });
}

ProbeOptionsResult parseProbeOptions(std::span<const std::string_view> args) {
    ProbeOptions options;
    std::vector<std::string_view> portOptions;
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
        } else if (arg == "--loop") {
            loop = true;
        } else if (arg == "--peer" || arg.starts_with("--peer=")) {
            peer = valueOf("--peer");
            if (!peer) {
                return failure("--peer needs COMm");
            }
        } else if (arg == "--json" || arg.starts_with("--json=")) {
            const auto value = valueOf("--json");
            if (!value || value->empty()) {
                return failure("--json needs a file name, or - for standard output");
            }
            options.json = std::string(*value);
        } else if (arg == "--port" || arg.starts_with("--port=")) {
            const auto value = valueOf("--port");
            if (!value) {
                return failure("--port needs COMn=URI");
            }
            portOptions.push_back("--port");
            portOptions.push_back(*value);
            options.portArgs.push_back("--port");
            options.portArgs.emplace_back(*value);
        } else if (arg.starts_with("-")) {
            return failure("unknown option " + std::string(arg) + " (see --help)");
        } else {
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
            options.targets.push_back({0, options::formatPortUri(*uri.uri)});
        }
    }
    const options::OptionsResult machine = options::parseOptions(portOptions);
    if (!machine.options) {
        return failure(machine.error);
    }
    options.ports = machine.options->ports;
    if (options.targets.empty()) {
        return failure("name the ports to probe: COMn or port URIs");
    }
    if (loop && peer) {
        return failure("--peer and --loop exclude each other");
    }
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
            const dos::ComNameResult com =
                dos::parseComName(std::string_view(given).substr(0, given.find('=')));
            if (!com.error && com.number == 1) {
                return failure("a port URI is probed as COM1: leave out --port COM1=...");
            }
        }
    }
    return {std::move(options), {}};
}

SinglePort singlePort(const ProbeOptions& options) {
    SinglePort single{options.ports, 1};
    const ProbeTarget& target = options.targets.front();
    if (target.com != 0) {
        single.com = target.com;
        return single;
    }
    single.ports[0] = *options::parsePortUri(target.uri).uri;
    // A default simulated port wired to COM1 has lost its other end.
    for (auto& uri : single.ports) {
        const serial::Wiring wiring = options::wiringOf(uri);
        if (wiring.kind == serial::Wiring::Kind::kPeer && wiring.peer == 1) {
            uri.driver->unplug(uri.settings);
        }
    }
    return single;
}

} // namespace qpm::probe
