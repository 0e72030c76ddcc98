// The process's standard streams as the launcher uses them.
#pragma once

namespace qpm::launcher {

// A standard stream the process was started without (`>&-`) is held by /dev/null opened the
// wrong way round, so using it still fails as a closed one would, and no file the run opens
// later can take its number and receive the transcript or be read as the script.
void holdClosedStandardStreams();

} // namespace qpm::launcher
