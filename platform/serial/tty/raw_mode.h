// The driver's raw access to a terminal, and the way back. The driver takes the terminal raw
// when it opens it (no line discipline between it and the requests) and, when the session ends,
// puts back what it changed on its own, keeping what the operator set through the requests: the
// rate, the framing, the handshakes and flow control, and the read mode and timeout in
// VMIN/VTIME once a device control block has set them. A session that set nothing leaves the
// terminal exactly as it found it.
#pragma once

#include "serial/tty/term_state.h"

#include <cstdint>

namespace qpm::serial::tty {

// Takes FOUND raw: echo, canonical input, signals and output processing off, CREAD and CLOCAL
// on; a VMIN/VTIME pair that maps onto a read mode of the device control block stays, anything
// else becomes wait-for-something with READTIMEOUT (hundredths of a second, less one).
TermState rawFrom(const TermState& found, std::uint16_t readTimeout);

// What goes back at the end of a session: NOW with everything rawFrom changed taken from FOUND,
// VMIN and VTIME too unless READMODESET (a device control block set them). Plain arithmetic on
// its arguments: safe in a signal handler.
TermState restoredFrom(const TermState& found, const TermState& now, bool readModeSet) noexcept;

} // namespace qpm::serial::tty
