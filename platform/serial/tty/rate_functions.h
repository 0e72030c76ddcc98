// Bit rate: 41h/61h and the extended 43h/63h.
#pragma once

#include "serial/dispatch.h"
#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t handle(On<fn::kSetBitRate>, Session&, const BitRate&);
std::uint32_t handle(On<fn::kGetBitRate>, Session&, BitRate&);
std::uint32_t handle(On<fn::kExtSetBitRate>, Session&, const ExtBitRate&);
std::uint32_t handle(On<fn::kExtGetBitRate>, Session&, QryExBitRate&);

} // namespace qpm::serial::tty
