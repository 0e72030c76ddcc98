// The command line of a probe:
//
//   quorvel --probe COMn|URI... [--port COMn=URI]... [--peer COMm | --loop] [--lines]
//           [--json FILE]
#pragma once

#include "options/options.h"
#include "probe/probe.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qpm::probe {

struct ProbeTarget {
    int com = 0;     // a COM name of the port map, or 0 ...
    std::string uri; // ... a port URI, probed as COM1 of a machine of its own
};

struct ProbeOptions {
    std::vector<ProbeTarget> targets;
    options::PortMap ports = options::defaultPortMap();
    std::vector<std::string> portArgs; // the --port options as given, for child processes
    bool lines = false;
    bool traffic = false; // a short traffic run at each honoured rate and framing
    SecondEnd secondEnd = SecondEnd::kNone;
    int peer = 0;
    std::optional<std::string> json; // a file name; "-" is standard output
};

struct ProbeOptionsResult {
    std::optional<ProbeOptions> options;
    std::string error; // one line, without the program's name
};

// True when `args` (without the program's name) ask for a probe.
bool wantsProbe(std::span<const std::string_view> args);
ProbeOptionsResult parseProbeOptions(std::span<const std::string_view> args);

// The port map and COM number of a single-port run.
struct SinglePort {
    options::PortMap ports;
    int com = 1;
};
SinglePort singlePort(const ProbeOptions& options);

} // namespace qpm::probe
