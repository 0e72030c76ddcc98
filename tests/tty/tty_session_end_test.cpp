// The end of a session on a pseudo-terminal: what the driver changed on its own for its raw
// access goes back, what the operator set stays; the same when the process ends with the port
// still open, by exit or by a signal that ends it, and never by a child that ends.
#include "serial/tty/tty.h"
#include "serial/tty/uucp_lock.h"
#include "tty/pty_pair.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace qpm::serial::tty::testing {
namespace {

namespace fs = std::filesystem;

// A cooked terminal as a shell leaves it, with a VMIN/VTIME pair that maps onto no read mode.
void cook(const PtyPair& pty) {
    termios t = pty.observed();
    t.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
    t.c_oflag |= OPOST | ONLCR;
    t.c_iflag |= ICRNL | IXON | IMAXBEL;
    t.c_cflag &= ~CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ASSERT_EQ(::tcsetattr(pty.observer(), TCSANOW, &t), 0);
}

void expectSame(const termios& a, const termios& b, const char* when) {
    EXPECT_EQ(a.c_iflag, b.c_iflag) << when;
    EXPECT_EQ(a.c_oflag, b.c_oflag) << when;
    EXPECT_EQ(a.c_cflag, b.c_cflag) << when;
    EXPECT_EQ(a.c_lflag, b.c_lflag) << when;
    EXPECT_EQ(std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc), 0) << when;
    EXPECT_EQ(::cfgetospeed(&a), ::cfgetospeed(&b)) << when;
}

// The operator's settings: 19200 bit/s, two stop bits, XON/XOFF on sending.
void setAsAnOperatorWould(Port& port, bool withDcb) {
    ASSERT_EQ(port.ioctl(fn::kSetBitRate, Bytes{0x00, 0x4B}, {}), kOk);
    ASSERT_EQ(port.ioctl(fn::kSetLineCtrl, Bytes{8, parity::kNone, stop_bits::kTwo, 0}, {}), kOk);
    if (withDcb) {
        Bytes block(DcbInfo::kStorageSize, 0);
        ASSERT_EQ(port.ioctl(fn::kGetDcbInfo, {}, block), kOk);
        DcbInfo d = *decode<DcbInfo>(block);
        d.fbFlowReplace |= flow::kAutoTransmit;
        d.fbTimeout = static_cast<std::uint8_t>((d.fbTimeout & ~timeout::kReadModeMask) |
                                                timeout::kReadNormal);
        d.usReadTimeout = 49; // half a second: VTIME 5
        encode(d, block);
        ASSERT_EQ(port.ioctl(fn::kSetDcbInfo, block, {}), kOk);
    }
}

// What the operator's settings make of the terminal as it was found.
termios withOperatorsSettings(termios t, bool withDcb) {
    ::cfsetspeed(&t, B19200);
    t.c_cflag |= CSTOPB;
    if (withDcb) {
        t.c_iflag |= IXON;
        t.c_cc[VMIN] = 255;
        t.c_cc[VTIME] = 5;
    }
    return t;
}

TEST(TtySessionEnd, ASessionThatSetNothingLeavesTheTerminalAsItFoundIt) {
    PtyPair pty;
    cook(pty);
    const termios found = pty.observed();
    OpenResult opened = makeDevice(pty.path())->open();
    ASSERT_EQ(opened.rc, kOk);
    Bytes rate(2);
    ASSERT_EQ(opened.port->ioctl(fn::kGetBitRate, {}, rate), kOk);
    EXPECT_NE(pty.observed().c_lflag, found.c_lflag) << "the session works on the raw terminal";
    ASSERT_EQ(opened.port->close(), kOk);
    expectSame(pty.observed(), found, "after the close");
}

TEST(TtySessionEnd, WhatTheOperatorSetStaysAndTheRestGoesBack) {
    for (const bool withDcb : {false, true}) {
        SCOPED_TRACE(withDcb ? "with a device control block" : "rate and line only");
        PtyPair pty;
        cook(pty);
        const termios found = pty.observed();
        OpenResult opened = makeDevice(pty.path())->open();
        ASSERT_EQ(opened.rc, kOk);
        setAsAnOperatorWould(*opened.port, withDcb);
        ASSERT_EQ(opened.port->close(), kOk);
        expectSame(pty.observed(), withOperatorsSettings(found, withDcb), "after the close");
    }
}

// How a child process that has a port open ends.
struct Ending {
    const char* what;
    std::function<void()> end;
    bool bySignal;
    int signal;
};

TEST(TtySessionEnd, AProcessThatEndsWithThePortOpenPutsItBack) {
    const Ending endings[] = {
        {"exit without a close", [] { std::exit(0); }, false, 0},
        {"SIGTERM", [] { ::raise(SIGTERM); }, true, SIGTERM},
        {"SIGHUP", [] { ::raise(SIGHUP); }, true, SIGHUP},
        {"SIGQUIT", [] { ::raise(SIGQUIT); }, true, SIGQUIT},
        {"SIGPIPE", [] { ::raise(SIGPIPE); }, true, SIGPIPE},
        {"SIGINT", [] { ::raise(SIGINT); }, true, SIGINT},
        {"SIGALRM", [] { ::raise(SIGALRM); }, true, SIGALRM},
        {"SIGUSR1", [] { ::raise(SIGUSR1); }, true, SIGUSR1},
    };
    char pattern[] = "/tmp/qv-session-end-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string locks = pattern;
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        PtyPair pty;
        cook(pty);
        const termios found = pty.observed();
        const pid_t child = ::fork();
        if (child == 0) {
            OpenResult opened = makeDevice(pty.path(), {locks})->open();
            if (opened.rc != kOk) {
                ::_exit(100);
            }
            setAsAnOperatorWould(*opened.port, true);
            e.end();
            ::_exit(101); // the ending did not end the process
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (e.bySignal) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
            EXPECT_EQ(WTERMSIG(status), e.signal) << "the signal still ends the process";
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        expectSame(pty.observed(), withOperatorsSettings(found, true), "after the process ended");
        EXPECT_TRUE(fs::is_empty(locks)) << "the lock file stayed";
    }
    fs::remove_all(locks);
}

TEST(TtySessionEnd, AChildThatEndsLeavesItsParentsTerminalAlone) {
    PtyPair pty;
    OpenResult opened = makeDevice(pty.path())->open();
    ASSERT_EQ(opened.rc, kOk);
    const termios raw = pty.observed();
    const pid_t child = ::fork();
    if (child == 0) {
        std::exit(0); // runs the exit routines the parent's session registered
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    expectSame(pty.observed(), raw, "after the child's exit");
    const std::string lock = std::string("/var/lock/") + lockNameOf(pty.path());
    if (::access("/var/lock", W_OK) == 0) { // where the driver could write its lock
        EXPECT_EQ(lockFileHolder(lock), ::getpid());
    }
    EXPECT_EQ(opened.port->close(), kOk);
}

} // namespace
} // namespace qpm::serial::tty::testing
