#include "probe/terminal_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qpm::probe {

namespace {

// An open of our own that neither becomes the controlling terminal nor waits for carrier.
int openQuietly(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

TerminalGuard::TerminalGuard(const std::string& path) : path_(path) {
    const int fd = openQuietly(path);
    if (fd < 0) {
        return;
    }
    termios t{};
    if (::isatty(fd) == 1 && ::tcgetattr(fd, &t) == 0) {
        saved_ = t;
    }
    ::close(fd);
}

std::optional<std::string> TerminalGuard::putBack() const {
    if (!saved_) {
        return std::nullopt;
    }
    const int fd = openQuietly(path_);
    if (fd < 0) {
        return "the terminal's own settings: cannot open " + path_ + " to put them back (" +
               std::strerror(errno) + ")";
    }
    std::optional<std::string> why;
    if (::tcsetattr(fd, TCSANOW, &*saved_) != 0) {
        why = "the terminal's own settings: " + std::string(std::strerror(errno));
    }
    ::close(fd);
    return why;
}

} // namespace qpm::probe
