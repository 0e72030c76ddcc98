// The process start-up: platform options, port map, front end, then the program as a process.
#pragma once

#include "qpm/pmtypes.h"
#include "win/resources.h"

#include <iosfwd>

namespace qpm::launcher {

struct Program {
    LONG (*entry)() = nullptr;              // the program's start-up
    const res::Bundle* resources = nullptr; // its module's resources
};

struct Streams {
    std::istream& in;  // the script of `--script -`, read through its stream buffer
    std::ostream& out; // help, version and the transcript
    std::ostream& err; // one line for a failure of the platform, escaped as MessageBuffer says
};

// Runs `program` as the command line `argv` configures the machine; answers the process's
// exit status: the program's own code, 2 for a bad option or a bad script line (or a script
// that cannot be read), 1 when no front end can start, standard output cannot be written or
// memory runs out.
int launch(int argc, char** argv, const Program& program, const Streams& streams);

} // namespace qpm::launcher
