// Connects a front end to the window services, the tone, the trace and the slow requests for
// one run, and disconnects them at its end.
#pragma once

#include "dos/slow_request.h"
#include "dos/trace_sink.h"
#include "win/frontend.h"

namespace qpm::launcher {

class Connection {
  public:
    Connection(win::FrontEnd& frontEnd, dos::TraceSink* trace,
               dos::SlowRequestObserver* slowRequests = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

} // namespace qpm::launcher
