// A run that opens the window. The executable chooses at link time how: `quorvel` hands its
// command line to the window program (window_program.cpp), so that a headless run maps no Qt
// library; the window program, the tests and the benchmarks show the window in their own
// process with the Qt front end (window_here.cpp).
#pragma once

#include "launcher/launch.h"
#include "options/options.h"

namespace qpm::launcher {

// `argv` is the process's command line, ending in a null pointer. Answers the exit status, as
// launch() does; 1 when no window can open.
int runWindowed(const options::Options& options, const Program& program, const Streams& streams,
                char** argv);

} // namespace qpm::launcher
