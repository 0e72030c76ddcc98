// The kernel's own record of a terminal's rate, read through termios2 where the build has it.
// A file of its own: <asm/termbits.h> cannot meet <termios.h>.
#include <cstdint>

#if QV_TTY_TERMIOS2
#include <asm/termbits.h>
#include <sys/ioctl.h>
#endif

namespace qpm::serial::tty::testing {

std::uint32_t kernelRate(int fd) {
#if QV_TTY_TERMIOS2
    termios2 t{};
    return ::ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
#else
    (void)fd;
    return 0;
#endif
}

} // namespace qpm::serial::tty::testing
