// `quorvel --probe --traffic`: after the probe, a short traffic run through the loopback plug or
// the null-modem pair at each bit rate the probe found honoured (at 8N1) and at each framing it
// found honoured (at the port's own rate), so that a setting that reads back but does not carry
// data shows as "claims but does not". With --peer a negative control first: the far end at
// another rate must receive damage, or the runs prove delivery only.
#pragma once

#include "probe/report.h"

#include <chrono>
#include <functional>
#include <string_view>

namespace qpm::probe {

struct TrafficChecks {
    int com = 1;  // the probed port, COMn in the device table
    int peer = 0; // its far end with --peer; 0 with --loop
    std::function<void(std::string_view)> progress;
    std::function<bool()> stopRequested;
    // The runs' clock and pause (a test's virtual time); the machine's when empty.
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::microseconds)> sleep;
};

// Appends one row per run to `report` (function 41h or 42h, name "traffic"), and a line to
// its notRestored when a run could not put an end back.
void addTrafficRows(Report& report, const TrafficChecks& checks);

} // namespace qpm::probe
