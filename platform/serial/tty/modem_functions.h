// Modem lines: DTR and RTS out (46h/66h), CTS, DSR, RI and DCD in (67h).
#pragma once

#include "serial/dispatch.h"
#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t handle(On<fn::kSetModemCtrl>, Session&, const ModemStatus&, ComError&);
std::uint32_t handle(On<fn::kGetModemOutput>, Session&, ModemOutput&);
std::uint32_t handle(On<fn::kGetModemInput>, Session&, ModemInput&);

// The 66h byte from TIOCM_* bits.
std::uint8_t modemOutputOf(int lines);

} // namespace qpm::serial::tty
