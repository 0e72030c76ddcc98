// Process services behind DosExitList and DosExit, and running the program as a process.
#pragma once

#include "qpm/pmtypes.h"

namespace qpm::dos {

struct FailureSwitches {
    bool exitList = false; // DosExitList(EXLST_ADD, ...) fails with ERROR_INVALID_PARAMETER
};
void setFailureSwitches(const FailureSwitches& switches);

// A tone requested with DosBeep reaches this sink; the launcher connects it to the front end.
using ToneSink = void (*)(ULONG frequency, ULONG milliseconds);
void setToneSink(ToneSink sink);

// Runs `entry` as the program's process: returns its exit code, either its return value or the
// code given to DosExit. The exit-list routines run once, in the order they were added, after
// the entry returns or DosExit is called, as they would at the end of a process.
int runProgram(LONG (*entry)());

} // namespace qpm::dos
