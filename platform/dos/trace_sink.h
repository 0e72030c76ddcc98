// Where the request trace goes: one line per DosOpen, DosClose and DosDevIOCtl while tracing is
// on. The control-program services define the sink and write to it; the launcher connects it to
// the front end's transcript or to standard error, so no front end knows these services.
#pragma once

#include <string_view>

namespace qpm::dos {

// Receives the lines
//   open COMn rc=RC / close COMn rc=RC / ioctl COMn FNh parm=HEX data=HEX rc=RC
class TraceSink {
  public:
    virtual ~TraceSink() = default;
    virtual void traceLine(std::string_view line) = 0;
    // The same line and, for a failure, its reason ("connection refused"; "" for success). A
    // transcript keeps the line alone, as the default does; the trace on standard error writes
    // "LINE (REASON)".
    virtual void traceWithReason(std::string_view line, std::string_view /*reason*/) {
        traceLine(line);
    }
};

// Null turns tracing off. Not owned.
void setTraceSink(TraceSink* sink);

} // namespace qpm::dos
