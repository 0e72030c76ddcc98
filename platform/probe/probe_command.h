// `quorvel --probe ...` from the command line: one port probed in this process, or a lab of
// ports probed in parallel, one child process each.
#pragma once

#include "options/options.h"

#include <functional>
#include <iosfwd>
#include <span>
#include <string_view>

namespace qpm::probe {

// Installs the port map in the device table while `body` runs (the launcher knows the drivers).
using WithPorts = std::function<int(const options::PortMap&, const std::function<int()>& body)>;

// `args` exclude the program's name. Answers the exit status: 0 nothing found, 1 something
// claims but does not or changed though refused, 2 bad usage, 3 the port could not be opened
// or no request succeeded, 4 a setting reads back otherwise than it was found (before 1); 128 +
// the signal when a signal cut the run short (the port is put back all the same). For several
// ports: 4 when any port was left changed, else 1 when any found something, else 3 when any
// could not be probed.
int runProbeCommand(std::span<const std::string_view> args, const WithPorts& withPorts,
                    std::ostream& out, std::ostream& err);

// The lines of --help about the probe.
const char* probeUsage();

} // namespace qpm::probe
