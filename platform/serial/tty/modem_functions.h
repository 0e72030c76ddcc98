// Modem lines: DTR and RTS out (46h/66h), CTS, DSR, RI and DCD in (67h).
#pragma once

#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t setModemCtrl(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getModemOutput(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getModemInput(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

// The 66h byte from TIOCM_* bits.
std::uint8_t modemOutputOf(int lines);

} // namespace qpm::serial::tty
