/*
 * Makes a pseudo-terminal pair and lets a test watch the slave from outside the driver. The
 * constructor opens the master, unlocks the slave and opens a descriptor on it, through which
 * observed and slaveReadable look. readMaster and writeMaster play the far end of the line.
 * PtyDriverTest runs a driver session on the slave's path.
 */
#include "tty/pty_pair.h"

#include "serial/tty/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace qpm::serial::tty::testing {

namespace {
// Bytes cross a pseudo-terminal through a kernel work queue: wait for them, not for a time.
constexpr int kArrivalBoundMs = 5000;
} // namespace

PtyPair::PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return;
    }
    path_ = ::ptsname(master_);
    observer_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(observer_, 0) << path_;
}

PtyPair::~PtyPair() {
    if (observer_ >= 0) {
        ::close(observer_);
    }
    closeMaster();
}

termios PtyPair::observed() const {
    termios t{};
    EXPECT_EQ(::tcgetattr(observer_, &t), 0);
    return t;
}

bool PtyPair::slaveReadable() const {
    pollfd pfd{observer_, POLLIN, 0};
    return ::poll(&pfd, 1, kArrivalBoundMs) == 1;
}

Bytes PtyPair::readMaster(std::size_t most) const {
    pollfd pfd{master_, POLLIN, 0};
    if (::poll(&pfd, 1, kArrivalBoundMs) != 1) {
        return {};
    }
    Bytes bytes(most);
    // read may return fewer bytes than asked, or fail; the buffer is cut to what came, which is
    // nothing on an error.
    const ssize_t n = ::read(master_, bytes.data(), bytes.size());
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

void PtyPair::writeMaster(const Bytes& bytes) const {
    EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void PtyPair::closeMaster() {
    if (master_ >= 0) {
        ::close(master_);
        // Lets the destructor call this again after a test has hung up: without the reset it would
        // close the number twice, perhaps hitting a descriptor opened since.
        master_ = -1;
    }
}

std::string sttyReport(const std::string& path) {
    const std::string command = "stty -a -F " + path + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    return ::pclose(pipe) == 0 ? out : std::string{};
}

void PtyDriverTest::SetUp() {
    pty_ = std::make_unique<PtyPair>();
    // A constructor cannot return a failure, so an empty path is the sign that no pair was made.
    ASSERT_FALSE(pty_->path().empty());
    openOn(makeDevice(pty_->path()));
}

} // namespace qpm::serial::tty::testing
