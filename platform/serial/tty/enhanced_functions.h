// Enhanced mode (54h/74h): the kernel owns the UART's FIFO and DMA, so there is none to offer.
#pragma once

#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t setEnhancedMode(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getEnhancedMode(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

} // namespace qpm::serial::tty
