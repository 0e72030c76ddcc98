// Enhanced mode (54h/74h): the kernel owns the UART's FIFO and DMA, so there is none to offer.
#pragma once

#include "serial/dispatch.h"
#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t handle(On<fn::kSetEnhancedMode>, Session&, const EnhancedModeParams&);
std::uint32_t handle(On<fn::kGetEnhancedMode>, Session&, EnhancedModeParams&);

} // namespace qpm::serial::tty
