// `quorvel --traffic ...` from the command line:
//
//   quorvel --traffic PORT (--loop | --peer PORT2) [--port COMn=URI]... [--rate N]
//           [--frame 8N1] [--flow none|rtscts|xonxoff] [--seconds N] [--slow-reader MS]
//           [--json FILE]
//
// PORT and PORT2 are COM names of the port map or port URIs (PORT then stands as COM1, PORT2 as
// COM2 of a machine of their own).
#pragma once

#include "options/options.h"
#include "traffic/traffic_run.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qpm::traffic {

struct TrafficOptions {
    options::PortMap ports = options::defaultPortMap();
    int com = 0;
    int peer = 0;         // 0 with --loop
    std::string portName; // as the user gave them, for the report
    std::string peerName;
    LineRequest line;
    std::chrono::milliseconds duration{std::chrono::seconds(5)};
    std::optional<std::chrono::milliseconds> slowReader;
    std::optional<std::string> json;
};

struct TrafficOptionsResult {
    std::optional<TrafficOptions> options;
    std::string error; // one line, without the program's name
};

bool wantsTraffic(std::span<const std::string_view> args);
TrafficOptionsResult parseTrafficOptions(std::span<const std::string_view> args);

// Installs the port map in the device table while `body` runs (the launcher knows the drivers).
using WithPorts = std::function<int(const options::PortMap&, const std::function<int()>& body)>;

// Answers the exit status: 0 the line carried every byte it should, 1 it did not, 2 bad usage,
// 3 an end could not be opened or set up; 128 + the signal when one cut the run short (the
// ends are put back all the same).
int runTrafficCommand(std::span<const std::string_view> args, const WithPorts& withPorts,
                      std::ostream& out, std::ostream& err);

// The lines of --help about the traffic run.
const char* trafficUsage();

} // namespace qpm::traffic
