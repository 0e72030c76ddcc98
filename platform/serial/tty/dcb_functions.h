// The device control block (53h/73h) on termios: timeouts on VMIN/VTIME, handshake and flow
// control on CRTSCTS, IXON and IXOFF, XON and XOFF on the start and stop characters.
#pragma once

#include "serial/dispatch.h"
#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t handle(On<fn::kSetDcbInfo>, Session&, const DcbPacket&);
std::uint32_t handle(On<fn::kGetDcbInfo>, Session&, DcbPacket&);

} // namespace qpm::serial::tty
