// A lab of ports probed at once: one child process per port (the port as COM1 of its own
// machine, since the port map has four names and the control-program services one set of
// handles), each bounded in time, so that one port's hang or lost connection holds up and spoils
// none of the others. The parent prints the tables in the order the ports were given (each as
// soon as its child and those before it have ended), then a summary of all.
#pragma once

#include "probe/probe_options.h"
#include "probe/report_file.h"

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace qpm::probe {

// The time one child may take; then it gets SIGTERM (it puts its port back and ends), and
// SIGKILL a little later if it still runs.
constexpr std::chrono::seconds kChildLimit{300};
constexpr std::chrono::seconds kChildGrace{10};

// The arguments of the child that probes `target` of `options` (without the program's name).
std::vector<std::string> childArguments(const ProbeOptions& options, const ProbeTarget& target);

// What a child process runs: the probe of one port by the child's `args` (as childArguments
// makes them), answering its exit status.
using ChildProbe = std::function<int(const std::vector<std::string>& args)>;

// `report` is the --json file, already looked at (unused for "-", standard output).
int probeLab(const ProbeOptions& options, ReportFile& report, const ChildProbe& probe,
             std::ostream& out, std::ostream& err);

} // namespace qpm::probe
