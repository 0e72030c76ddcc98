// Whether the UART's transmitter has sent its last bit (TIOCSERGETLSR).
#include "serial/tty/line_hardware.h"

#include <cerrno>

#if QV_TTY_TIOCSERGETLSR
#include <sys/ioctl.h>
#endif

namespace qpm::serial::tty {

#if QV_TTY_TIOCSERGETLSR
int readTransmitterEmpty(int fd, bool& empty) {
    unsigned int lsr = 0;
    if (::ioctl(fd, TIOCSERGETLSR, &lsr) != 0) {
        return errno;
    }
    empty = (lsr & TIOCSER_TEMT) != 0;
    return 0;
}
#else
int readTransmitterEmpty(int, bool&) {
    return ENOSYS;
}
#endif

} // namespace qpm::serial::tty
