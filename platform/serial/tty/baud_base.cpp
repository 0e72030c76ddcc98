// The UART clock behind the rate divisor (TIOCGSERIAL), for the lowest and highest rate.
#include "serial/tty/line_hardware.h"

#include <cerrno>

#if QV_TTY_TIOCGSERIAL
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace qpm::serial::tty {

#if QV_TTY_TIOCGSERIAL
int readBaudBase(int fd, std::uint32_t& baudBase) {
    serial_struct ss{};
    if (::ioctl(fd, TIOCGSERIAL, &ss) != 0) {
        return errno;
    }
    baudBase = ss.baud_base > 0 ? static_cast<std::uint32_t>(ss.baud_base) : 0;
    return 0;
}
#else
int readBaudBase(int, std::uint32_t& baudBase) {
    baudBase = 0;
    return ENOSYS;
}
#endif

} // namespace qpm::serial::tty
