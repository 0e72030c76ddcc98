// Data bits, parity and stop bits: 42h/62h.
#pragma once

#include "serial/dispatch.h"
#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t handle(On<fn::kSetLineCtrl>, Session&, const LineSettings&);
std::uint32_t handle(On<fn::kGetLineCtrl>, Session&, LineControl&);

} // namespace qpm::serial::tty
