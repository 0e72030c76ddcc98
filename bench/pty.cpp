/*
 * Opens a pseudo-terminal master and keeps its slave's path; if a step fails, master_ is -1 and
 * the path stays empty.
 */
#include "pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace qvbench {

Pty::Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        return;
    }
    const char* name = ::ptsname(master_);
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || name == nullptr) {
        ::close(master_);
        master_ = -1;
        return;
    }
    path_ = name;
}

Pty::~Pty() {
    if (master_ >= 0) {
        ::close(master_);
    }
}

} // namespace qvbench
