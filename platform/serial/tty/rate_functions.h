// Bit rate: 41h/61h and the extended 43h/63h.
#pragma once

#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t setBitRate(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getBitRate(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t extSetBitRate(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t extGetBitRate(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

} // namespace qpm::serial::tty
