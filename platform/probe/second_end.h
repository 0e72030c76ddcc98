// What only a second end can show: a loopback plug (the port is its own second end) or a
// null-modem cable to another port. DTR to DSR and DCD, RTS to CTS, a byte sent with 44h
// arriving, a byte sent during 47h held until 48h, a break seen; with the event and error words
// of both ends after each. A far end that has no such thing to look at (22) makes the check
// "not there" or "not wired", never "fails": it says nothing of the port.
#pragma once

#include "probe/probe.h"
#include "probe/report.h"
#include "probe/requester.h"

#include <vector>

namespace qpm::probe {

// `near` sends, `far` watches (the same requester for a loopback plug).
std::vector<Row> checkSecondEnd(Requester& near, Requester& far, const ProbeSettings& settings);

} // namespace qpm::probe
