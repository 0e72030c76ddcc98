// Data bits, parity and stop bits: 42h/62h.
#pragma once

#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t setLineCtrl(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getLineCtrl(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

} // namespace qpm::serial::tty
