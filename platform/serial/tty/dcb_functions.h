// The device control block (53h/73h) on termios: timeouts on VMIN/VTIME, handshake and flow
// control on CRTSCTS, IXON and IXOFF, XON and XOFF on the start and stop characters.
#pragma once

#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t setDcbInfo(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getDcbInfo(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

} // namespace qpm::serial::tty
