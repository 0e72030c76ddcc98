// RTS raised by the UART itself while it transmits (RS-485 mode, TIOCGRS485/TIOCSRS485).
#include "serial/tty/line_hardware.h"

#include <cerrno>

#if QV_TTY_TIOCGRS485
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace qpm::serial::tty {

#if QV_TTY_TIOCGRS485
int readRtsOnSend(int fd, bool& on) {
    serial_rs485 rs{};
    if (::ioctl(fd, TIOCGRS485, &rs) != 0) {
        return errno;
    }
    on = (rs.flags & SER_RS485_ENABLED) != 0 && (rs.flags & SER_RS485_RTS_ON_SEND) != 0;
    return 0;
}

int writeRtsOnSend(int fd, bool on) {
    serial_rs485 rs{};
    if (::ioctl(fd, TIOCGRS485, &rs) != 0) {
        return errno;
    }
    if (on) {
        rs.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
        rs.flags &= ~SER_RS485_RTS_AFTER_SEND;
    } else {
        rs.flags &= ~SER_RS485_ENABLED;
    }
    if (::ioctl(fd, TIOCSRS485, &rs) != 0) {
        return errno;
    }
    // A driver may quietly keep what it cannot do: only what reads back counts.
    bool now = false;
    if (const int err = readRtsOnSend(fd, now); err != 0) {
        return err;
    }
    return now == on ? 0 : EINVAL;
}
#else
int readRtsOnSend(int, bool&) {
    return ENOSYS;
}
int writeRtsOnSend(int, bool) {
    return ENOSYS;
}
#endif

} // namespace qpm::serial::tty
