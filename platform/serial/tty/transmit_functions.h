// The transmitter: a byte at once (44h), held and released as by XOFF and XON (47h/48h),
// break off and on (45h/4Bh).
#pragma once

#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t transmitImmediate(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t stopTransmit(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t startTransmit(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t setBreakOff(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t setBreakOn(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

} // namespace qpm::serial::tty
