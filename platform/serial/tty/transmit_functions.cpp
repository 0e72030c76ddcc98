#include "serial/tty/handlers.h"

#include "serial/packets.h"
#include "serial/port.h"
#include "serial/tty/errno_rc.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace qpm::serial::tty {

namespace {

// As many bytes of 44h as N_TTY's own output buffer holds may wait in the driver.
constexpr std::size_t kPendingMost = 4096;

Result switchBreak(Session& session, bool on, ComError& out) {
    // A pseudo-terminal takes TIOCSBRK and sends nothing: only a port with line hardware can
    // really hold the line in break.
    if (!session.lineHardware) {
        return {kBadCommand, "the port has no line to hold in break"};
    }
    if (::ioctl(session.fd.get(), on ? TIOCSBRK : TIOCCBRK) != 0) {
        return requestFailure(errno);
    }
    session.breakOn = on;
    out = ComError{pendingErrorWord(session)};
    return kOk;
}

// 47h and 48h: the driver holds what 44h sends until 48h on every device, for most drivers send
// at once while the terminal is stopped (cdc_acm, the USB serial drivers, the gadget's tty, the
// consoles); where the kernel does stop the transmitter (the serial core, a pseudo-terminal,
// the virtual console), its stop holds what the kernel already had to send as well.
Result flowAction(Session& session, int action, bool held) {
    if (session.limits.stopsTransmitter) {
        if (::tcflow(session.fd.get(), action) != 0) {
            return requestFailure(errno);
        }
    } else {
        // Nothing to stop in the kernel: the device is only asked whether it is still there.
        TermState state;
        if (const Result rc = loadTerm(session, state); rc != kOk) {
            return {kDeviceFailure, rc.reason()};
        }
    }
    session.outputHeld = held;
    return held ? kOk : sendPending(session);
}

} // namespace

// Transmit-immediately never waits, whatever the write timeout: the byte goes to the device
// if it takes it now, and otherwise waits in the driver, ahead of nothing but earlier 44h
// bytes, until the hold ends or the device has room.
Result TtyPort::handle(On<fn::kTransmitImmediate>, const TransmitImmediate& parm) {
    // While held nothing is written, so a vanished device shows only when asked; otherwise the
    // write says so itself.
    if (TermState state; session_.outputHeld) {
        if (const Result rc = loadTerm(session_, state); rc != kOk) {
            return {kDeviceFailure, rc.reason()};
        }
    }
    if (session_.pending.size() >= kPendingMost) {
        // The device has taken nothing for all that while.
        return {kDeviceFailure, "4096 bytes of 44h already wait in the driver"};
    }
    session_.pending.push_back(parm.bChar);
    return sendPending(session_);
}

Result TtyPort::handle(On<fn::kStopTransmit>) {
    return flowAction(session_, TCOOFF, true);
}

Result TtyPort::handle(On<fn::kStartTransmit>) {
    return flowAction(session_, TCOON, false);
}

Result TtyPort::handle(On<fn::kSetBreakOff>, ComError& out) {
    return switchBreak(session_, false, out);
}

Result TtyPort::handle(On<fn::kSetBreakOn>, ComError& out) {
    return switchBreak(session_, true, out);
}

} // namespace qpm::serial::tty
