// The transmitter: a byte at once (44h), held and released as by XOFF and XON (47h/48h),
// break off and on (45h/4Bh).
#pragma once

#include "serial/dispatch.h"
#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t handle(On<fn::kTransmitImmediate>, Session&, const TransmitImmediate&);
std::uint32_t handle(On<fn::kStopTransmit>, Session&);
std::uint32_t handle(On<fn::kStartTransmit>, Session&);
std::uint32_t handle(On<fn::kSetBreakOff>, Session&, ComError&);
std::uint32_t handle(On<fn::kSetBreakOn>, Session&, ComError&);

} // namespace qpm::serial::tty
