// The UART's interrupt counters (TIOCGICOUNT), behind the error and event words.
#include "serial/tty/line_hardware.h"

#include <cerrno>

#if QV_TTY_TIOCGICOUNT
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace qpm::serial::tty {

#if QV_TTY_TIOCGICOUNT
// On failure returns errno and leaves the caller's counters as they were.
int readCounters(int fd, Counters& counters) {
    serial_icounter_struct ic{};
    if (::ioctl(fd, TIOCGICOUNT, &ic) != 0) {
        return errno;
    }
    // The kernel's counts are signed; the cast is modulo 2^32, so a count that wrapped to
    // -2147483648 reads as 2147483648 and keeps rising.
    const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
    counters =
        Counters{u(ic.cts),   u(ic.dsr),     u(ic.rng),    u(ic.dcd), u(ic.rx),         u(ic.tx),
                 u(ic.frame), u(ic.overrun), u(ic.parity), u(ic.brk), u(ic.buf_overrun)};
    return 0;
}
#else
int readCounters(int, Counters&) {
    return ENOSYS;
}
#endif

} // namespace qpm::serial::tty
