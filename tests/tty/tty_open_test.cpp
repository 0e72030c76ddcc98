// Opening a terminal: what fails with which return code, exclusive use, no controlling terminal,
// raw mode.
#include "serial/tty/tty.h"
#include "tty/pty_pair.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace qpm::serial::tty::testing {
namespace {

// Runs `body` in a child process and answers its exit status (or -1 when it did not exit).
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::uint32_t openRc(const std::string& path) {
    auto device = makeDevice(path);
    OpenResult opened = device->open();
    if (opened.port) {
        (void)opened.port->close();
    }
    return opened.rc;
}

TEST(TtyOpen, NamesThatAreNoTerminalAreNoDevice) {
    char file[] = "/tmp/qv-tty-plainXXXXXX";
    const int fd = ::mkstemp(file);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(openRc("/dev/qv-no-such-tty"), kNoDevice);
    EXPECT_EQ(openRc("/tmp/qv-no-such-dir/tty"), kNoDevice);
    EXPECT_EQ(openRc(file), kNoDevice); // a plain file is no serial device
    ::unlink(file);
}

TEST(TtyOpen, ATerminalWithoutPermissionIsAccessDenied) {
    PtyPair pty;
    ASSERT_EQ(::chmod(pty.path().c_str(), 0), 0);
    // Root opens anything: the open is tried as nobody in a child of its own.
    const int status = inChild([&] {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0) {
                return 100;
            }
        }
        return static_cast<int>(openRc(pty.path()));
    });
    if (status == 100) {
        GTEST_SKIP() << "cannot drop root privileges to user nobody here";
    }
    EXPECT_EQ(status, static_cast<int>(kAccessDenied));
}

// The open's answer as the user nobody sees it, from a child of its own: its code and reason;
// code 100: root's privileges could not be dropped here.
std::pair<int, std::string> openAsNobody(const std::string& path) {
    int link[2];
    if (::pipe(link) != 0) {
        return {100, ""};
    }
    const int status = inChild([&] {
        ::close(link[0]);
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::setgroups(0, nullptr) != 0 ||
                ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
                return 100;
            }
        }
        OpenResult opened = makeDevice(path)->open();
        const ssize_t written = ::write(link[1], opened.reason.data(), opened.reason.size());
        return written == static_cast<ssize_t>(opened.reason.size()) ? static_cast<int>(opened.rc)
                                                                     : 101;
    });
    ::close(link[1]);
    std::string reason;
    char buffer[512];
    for (ssize_t n; (n = ::read(link[0], buffer, sizeof buffer)) > 0;) {
        reason.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(link[0]);
    return {status, reason};
}

// Access denied says what would let the user in: the device's group where the group may read
// and write it, otherwise its permissions.
TEST(TtyOpen, AccessDeniedSaysWhatWouldLetTheUserIn) {
    PtyPair pty;
    const group* dialout = ::getgrnam("dialout");
    const gid_t gid = dialout != nullptr ? dialout->gr_gid : 0;
    const std::string name = dialout != nullptr ? "dialout" : "root";
    ASSERT_EQ(::chown(pty.path().c_str(), 0, gid), 0);
    struct Case {
        mode_t mode;
        std::string says;
    };
    for (const Case& c :
         {Case{0660, "Permission denied: " + pty.path() + " is for the group " + name +
                         " (mode 0660); add the user to it (usermod -aG " + name +
                         " USER) and log in again"},
          Case{0600, "Permission denied: " + pty.path() + " (mode 0600, group " + name +
                         ") lets no group read and write it; change the device's permissions"}}) {
        ASSERT_EQ(::chmod(pty.path().c_str(), c.mode), 0);
        const auto [rc, reason] = openAsNobody(pty.path());
        if (rc == 100) {
            GTEST_SKIP() << "cannot drop root privileges to user nobody here";
        }
        EXPECT_EQ(rc, static_cast<int>(kAccessDenied));
        EXPECT_EQ(reason.substr(0, c.says.size()), c.says);
    }
}

TEST(TtyOpen, EachRefusedOpenSaysWhy) {
    PtyPair pty;
    char file[] = "/tmp/qv-tty-plainXXXXXX";
    const int fd = ::mkstemp(file);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(makeDevice(file)->open().reason, std::string(file) + " is not a terminal");
    EXPECT_EQ(makeDevice("/dev/qv-no-such-tty")->open().reason, "No such file or directory");
    ::unlink(file);
    OpenResult first = makeDevice(pty.path())->open();
    ASSERT_EQ(first.rc, kOk);
    EXPECT_EQ(makeDevice(pty.path())->open().reason, "held by another open of the device (flock)");
    EXPECT_EQ(first.port->close(), kOk);
}

TEST(TtyOpen, ATerminalHeldByAnotherSessionOrProcessIsInUse) {
    PtyPair pty;
    auto device = makeDevice(pty.path());
    OpenResult first = device->open();
    ASSERT_EQ(first.rc, kOk);

    EXPECT_EQ(openRc(pty.path()), kDeviceInUse);
    EXPECT_EQ(inChild([&] { return static_cast<int>(openRc(pty.path())); }),
              static_cast<int>(kDeviceInUse));

    // Closing gives the device back.
    EXPECT_EQ(first.port->close(), kOk);
    EXPECT_EQ(openRc(pty.path()), kOk);
}

TEST(TtyOpen, DoesNotBecomeTheControllingTerminal) {
    PtyPair pty;
    const int status = inChild([&] {
        if (::setsid() < 0) {
            return 100;
        }
        auto device = makeDevice(pty.path());
        OpenResult opened = device->open();
        if (opened.rc != kOk) {
            return 101;
        }
        // A session leader without a controlling terminal has no /dev/tty.
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
        return tty < 0 && errno == ENXIO ? 0 : 102;
    });
    EXPECT_EQ(status, 0);
}

TEST(TtyOpen, TakesTheTerminalRawKeepingWhatTheDeviceControlBlockMaps) {
    PtyPair pty;
    termios before = pty.observed();
    before.c_iflag |= IXON | ICRNL;
    before.c_lflag |= ECHO | ICANON;
    before.c_oflag |= OPOST;
    ASSERT_EQ(::tcsetattr(pty.observer(), TCSANOW, &before), 0);

    auto device = makeDevice(pty.path());
    OpenResult opened = device->open();
    ASSERT_EQ(opened.rc, kOk);
    const termios after = pty.observed();
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(after.c_oflag & OPOST, 0u);
    EXPECT_EQ(after.c_iflag & ICRNL, 0u);
    EXPECT_NE(after.c_iflag & IXON, 0u); // automatic transmit flow control stays as it was
    EXPECT_NE(after.c_cflag & CLOCAL, 0u);
}

} // namespace
} // namespace qpm::serial::tty::testing
