#include "probe/terminal_guard.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qpm::probe {

TerminalGuard::TerminalGuard(const std::string& path) : path_(path) {
    // Neither the controlling terminal nor a wait for carrier. Where this open fails, the
    // driver's own open finds out why.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    if (::isatty(fd_) != 1) {
        return;
    }
#ifdef TIOCGEXCL
    int exclusive = 0;
    if (::ioctl(fd_, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        held_ = "held by another process (TIOCEXCL)";
        return;
    }
#endif
    termios t{};
    if (::tcgetattr(fd_, &t) == 0) {
        saved_ = t;
    }
}

TerminalGuard::~TerminalGuard() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<std::string> TerminalGuard::putBack() const {
    if (!saved_) {
        return std::nullopt;
    }
    if (::tcsetattr(fd_, TCSANOW, &*saved_) != 0) {
        return "the terminal's own settings: " + std::string(std::strerror(errno));
    }
    return std::nullopt;
}

} // namespace qpm::probe
