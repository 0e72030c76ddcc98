// The request trace as a person reads it on a stream (standard error with the Qt front end): each
// line, and a failure's reason beside it, "ioctl COM1 61h parm=- data=0000 rc=31 (connection
// refused)". A transcript's trace keeps the line alone; this sink is never one.
#pragma once

#include "dos/trace_sink.h"

#include <ostream>
#include <string_view>

namespace qpm::dos {

class StreamTrace final : public TraceSink {
  public:
    explicit StreamTrace(std::ostream& out) : out_(out) {}
    void traceLine(std::string_view line) override;
    void traceWithReason(std::string_view line, std::string_view reason) override;

  private:
    std::ostream& out_;
};

} // namespace qpm::dos
