// A traffic run told: a table for people on standard output, JSON for programs.
#pragma once

#include "traffic/traffic_run.h"

#include <ostream>
#include <string>

namespace qpm::traffic {

// `names` maps each end to the name the user gave (the URI, or "COM1 = URI").
void writeTable(std::ostream& out, const TrafficReport& report);
std::string toJson(const TrafficReport& report);

// Exit status of a run: 0 the line carried every byte it should, 1 it did not, 3 an end could
// not be opened or set up.
int exitStatus(const TrafficReport& report);

} // namespace qpm::traffic
