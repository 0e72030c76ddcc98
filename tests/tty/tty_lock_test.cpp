// The UUCP lock at the open of a pseudo-terminal: a live holder's lock keeps the port closed
// before the device is touched, whatever name it is opened by; while the port is open this
// process's lock is there for other serial programs to see, and it goes with the close.
#include "serial/tty/tty.h"
#include "serial/tty/uucp_lock.h"
#include "tty/pty_pair.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qpm::serial::tty::testing {
namespace {

namespace fs = std::filesystem;

class TtyLock : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qv-tty-lock-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_FALSE(pty_.path().empty());
        lockFile_ = (dir_ / lockNameOf(pty_.path())).string();
        fs::create_symlink(pty_.path(), dir_ / "by-id");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::unique_ptr<Device> device(const std::string& path) const {
        return makeDevice(path, {dir_.string()});
    }

    PtyPair pty_;
    fs::path dir_;
    std::string lockFile_;
};

TEST_F(TtyLock, ALiveHoldersLockRefusesTheOpenBeforeTheDeviceIsTouched) {
    std::ofstream(lockFile_) << "      " << ::getppid() << "\n";
    const termios before = pty_.observed();
    for (const std::string& name : {pty_.path(), (dir_ / "by-id").string()}) {
        OpenResult opened = device(name)->open();
        EXPECT_EQ(opened.rc, kDeviceInUse) << name;
        EXPECT_EQ(opened.reason, "held by process " + std::to_string(::getppid()) + " (lock file " +
                                     lockFile_ + ")");
        EXPECT_EQ(opened.port, nullptr);
    }
    const termios after = pty_.observed();
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal was taken raw";
    EXPECT_EQ(lockFileHolder(lockFile_), ::getppid());
}

TEST_F(TtyLock, WhileOpenThePortsLockIsThisProcesssAndGoesWithTheClose) {
    OpenResult opened = device((dir_ / "by-id").string())->open();
    ASSERT_EQ(opened.rc, kOk);
    EXPECT_EQ(lockFileHolder(lockFile_), ::getpid());
    // Another session of this process is kept out by the device's own lock, and leaves ours.
    EXPECT_EQ(device(pty_.path())->open().rc, kDeviceInUse);
    EXPECT_EQ(lockFileHolder(lockFile_), ::getpid());
    EXPECT_EQ(opened.port->close(), kOk);
    EXPECT_FALSE(fs::exists(lockFile_));
}

TEST_F(TtyLock, AStaleLockIsTakenOver) {
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    std::ofstream(lockFile_) << "      " << gone << "\n";
    OpenResult opened = device(pty_.path())->open();
    ASSERT_EQ(opened.rc, kOk);
    EXPECT_EQ(lockFileHolder(lockFile_), ::getpid());
    EXPECT_EQ(opened.port->close(), kOk);
}

} // namespace
} // namespace qpm::serial::tty::testing
