// What the port reports: COM status (64h), transmit status (65h), queue counts (68h/69h), and
// the error (6Dh) and event (72h) words counted since each was last read.
#pragma once

#include "serial/dispatch.h"
#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t handle(On<fn::kGetComStatus>, Session&, ComStatus&);
std::uint32_t handle(On<fn::kGetTransmitStatus>, Session&, TransmitStatus&);
std::uint32_t handle(On<fn::kGetInQueue>, Session&, RxQueue&);
std::uint32_t handle(On<fn::kGetOutQueue>, Session&, RxQueue&);
std::uint32_t handle(On<fn::kGetComError>, Session&, ComError&);
std::uint32_t handle(On<fn::kGetComEvent>, Session&, ComEvent&);

// The words from the growth of the counters between two readings.
std::uint16_t errorWord(const Counters& since, const Counters& now);
std::uint16_t eventWord(const Counters& since, const Counters& now, bool transmitterEmpty);
// The error word as 6Dh would now report it, without clearing it (0 where nothing counts).
std::uint16_t pendingErrorWord(const Session& session);

} // namespace qpm::serial::tty
