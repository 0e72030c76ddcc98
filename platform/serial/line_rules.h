// What a UART can frame: the one rule of 42h that every driver applies before it touches a port.
#pragma once

#include "serial/packet_layouts.h"

namespace qpm::serial {

// 5 to 8 data bits, a parity of none to space, one, one and a half or two stop bits. The UART's
// one stop-bit switch gives one and a half with 5 data bits and two with more, so two with 5 and
// one and a half with 6 to 8 are nothing it can do.
bool lineAcceptable(const LineSettings& s);

} // namespace qpm::serial
