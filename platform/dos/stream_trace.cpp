#include "dos/stream_trace.h"

namespace qpm::dos {

void StreamTrace::traceLine(std::string_view line) {
    traceWithReason(line, {});
}

// Each line is flushed as it is written: the trace of a request that never returns is there.
void StreamTrace::traceWithReason(std::string_view line, std::string_view reason) {
    out_ << line;
    if (!reason.empty()) {
        out_ << " (" << reason << ')';
    }
    out_ << '\n' << std::flush;
}

} // namespace qpm::dos
