// One open session on a terminal device, and what the driver keeps beside the terminal settings.
#pragma once

#include "serial/packet_layouts.h"
#include "serial/result.h"
#include "serial/tty/chip_limits.h"
#include "serial/tty/line_hardware.h"
#include "serial/tty/put_back.h"
#include "serial/tty/term_state.h"
#include "serial/tty/unique_fd.h"
#include "serial/tty/uucp_lock.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>

namespace qpm::serial::tty {

// Settings of the device control block that termios has no place for. They belong to the
// device, so they last across opens as the terminal settings do.
struct Kept {
    std::uint16_t writeTimeout = 99; // hundredths of a second, less one (99: one second)
    bool writeInfinite = false;
    std::uint16_t readTimeout = 99; // in force only in the modes that wait
    std::uint8_t dcbFiller = 0;
};

struct Session {
    UniqueFd fd;
    std::shared_ptr<Kept> kept;
    UucpLock lock;                    // this process's lock file for the device, while open
    std::unique_ptr<PutBack> putBack; // the terminal as found, for the close and the process end
    // What the device is, learnt once at the open.
    bool lineHardware = false;  // the port answers the modem-control ioctls (a UART, no pty)
    ChipLimits limits;          // what the device behind the terminal makes (its driver's row)
    std::uint32_t baudBase = 0; // a UART's rate for divisor 1 (TIOCGSERIAL); 0: not known
    bool hasLsr = false;        // the port tells whether its transmitter is empty (TIOCSERGETLSR)
    bool hasRs485 = false;      // the port answers TIOCGRS485
    bool breakOn = false;
    bool outputHeld = false; // 47h holds the transmitter until 48h
    // Bytes of 44h the device has not taken yet: while 47h holds the transmitter (on every
    // device: most drivers send at once while the terminal is stopped), or while the device has
    // no room. Sent in order as soon as it can.
    std::deque<std::uint8_t> pending;
    // Bytes of the data path (DosWrite) the device has not taken yet, behind those of 44h: only
    // while the transmitter is held or bytes wait before them.
    std::deque<std::uint8_t> written;
    // The device control block as 73h last reported it: what the program's dialogs edit.
    std::optional<DcbInfo> lastDcbReported;
    bool countersKnown = false;
    Counters errorBase;
    Counters eventBase;
};

// ---- Helpers every handler uses ------------------------------------------------------------

// The current terminal settings; the return code of a failure.
Result loadTerm(const Session& session, TermState& state);
// Writes `want` and reads it back: what the kernel did not take exactly puts `before` back and
// is refused as a value the port cannot take.
Result applyTerm(const Session& session, const TermState& before, const TermState& want);
// TIOCM_* bits of the modem lines; 22 on a port that has none.
Result readModemLines(const Session& session, int& lines);
// Raises the TIOCM_* bits of `raise` and drops those of `drop`.
Result changeModemLines(const Session& session, int raise, int drop);
// The interrupt counters; 22 where neither the build nor the port has them. The first reading
// that succeeds is where counting starts.
Result readCountersRc(Session& session, Counters& counters);

// The rate arithmetic of the device, with its UART clock where it has one, and CURRENT, the rate
// the terminal has, which is all a terminal with no rate of its own makes.
RateModel rateModel(const Session& session, std::uint32_t current);

// Hands the device what of `pending`, then of `written`, it takes now without waiting (nothing
// while 47h holds the output); the return code of a failing write.
Result sendPending(Session& session);

// The read-timeout shape of termios: VMIN/VTIME for each read mode of the DCB.
std::uint8_t readModeOf(const TermState& state);
// False when the mode or the timeout cannot be put into VMIN/VTIME.
bool encodeReadMode(TermState& state, std::uint8_t mode, std::uint16_t readTimeout);

} // namespace qpm::serial::tty
