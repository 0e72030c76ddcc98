// `quorvel --probe` on one port: reads everything, tries legal values for every settable
// function each followed by its query, sorts what it saw, and puts every setting back.
#pragma once

#include "probe/report.h"
#include "probe/requester.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace qpm::probe {

enum class SecondEnd { kNone, kLoop, kPeer };

struct ProbeSettings {
    int com = 1; // the port under probe, COMn in the device table
    // The URI behind it, as the launcher writes it back (formatPortUri): the report names it,
    // and a tty: path is checked for other holders first.
    std::string device = "none";
    // The URI as given to --probe, which heads the report; empty when a COM name was given.
    std::string given;
    bool lines = false; // may switch DTR/RTS and send breaks
    SecondEnd secondEnd = SecondEnd::kNone;
    int peer = 0; // with kPeer: the COM number at the other end of the null-modem cable
    Clock clock = steadyClock();
    std::chrono::nanoseconds requestLimit = std::chrono::seconds(5); // longer is a time-out
    // Waits between two looks at the second end (a line or byte on its way).
    std::function<void(std::chrono::milliseconds)> pause;
    // One line per step while the run goes on (standard error); may be empty.
    std::function<void(std::string_view)> progress;
};

// The port must be in the device table (platform/dos); it is opened with DosOpen and closed
// again before this returns. A signal that would end the process (see interrupt.h) ends the
// trials early instead; the port is put back and closed all the same.
Report probePort(const ProbeSettings& settings);

} // namespace qpm::probe
