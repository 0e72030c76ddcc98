/*
 * Opens a pseudo-terminal, makes it raw and gives its slave path to a Ser2netDaemon, whose error
 * and port it takes over. On failure port_ stays 0 and error_ holds the reason.
 */
#include "rfc2217/ser2net_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace qpm::serial::rfc2217::testing {

Ser2netTerminal::Ser2netTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error_ = "no pseudo-terminal";
        return;
    }
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    daemon_ = std::make_unique<Ser2netDaemon>(std::vector<std::string>{path_},
                                              std::chrono::milliseconds(100));
    error_ = daemon_->error();
    // The daemon may have failed before it chose any port, so port(0) is valid only without an
    // error.
    if (error_.empty()) {
        port_ = daemon_->port(0);
    }
}

Ser2netTerminal::~Ser2netTerminal() {
    // ser2net ends before the terminal it serves closes.
    daemon_.reset();
    for (const int fd : {slave_, master_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

} // namespace qpm::serial::rfc2217::testing
