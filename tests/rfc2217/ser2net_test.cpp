// The driver against ser2net itself: ser2net serves a pseudo-terminal on 127.0.0.1 with the
// telnet(rfc2217) accepter, and the test watches the terminal from its own end.
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qpm::serial::rfc2217 {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string findSer2net() {
    for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// A port on the loopback that is free now.
std::uint16_t freePort() {
    // With port 0 the kernel chooses, and getsockname fills in the choice. The port is free again
    // once the socket closes, so another process could take it before ser2net does.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Collects what a shell command prints on standard output. If the command cannot start the result
// is empty, so a search in it finds nothing and the calling test fails.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) {
            out += buffer;
        }
        ::pclose(p);
    }
    return out;
}

// Gives every test its own pseudo-terminal, ser2net process and open session. Settings go in
// through session_ and are checked on slave_, while data is checked on master_, the far end of the
// line.
class Ser2netTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string ser2net = findSer2net();
        if (ser2net.empty()) {
            // Skipping leaves SetUp at once and the test body does not run, but TearDown does, and
            // it finds the members at their initial values.
            GTEST_SKIP() << "ser2net is not installed (Debian package ser2net): the test against "
                            "a real RFC 2217 server does not run";
        }
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        path_ = ::ptsname(master_);
        // Held open by the test, so the terminal and its settings outlive ser2net's opens.
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        // Raw mode turns off echo and the translation of line ends and control characters, so
        // bytes cross the terminal unchanged.
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);

        char dir[] = "/tmp/qv-ser2net-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        port_ = freePort();
        const std::string config = dir_ + "/ser2net.yaml";
        // The stream is a temporary, closed and flushed at the end of this statement, before
        // ser2net is spawned.
        std::ofstream(config) << "connection: &quorvel\n"
                              << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << port_ << "\n"
                              << "  connector: serialdev," << path_ << ",9600n81,local\n";
        const std::string pidFile = dir_ + "/ser2net.pid";
        std::vector<std::string> args = {ser2net, "-n", "-c", config, "-P", pidFile};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        bool up = false;
        // Up to 200 tries with 20 ms between them, about 4 s in all.
        for (int i = 0; i < 200 && !up; ++i) {
            up = accepts(port_);
            if (!up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ASSERT_TRUE(up) << "ser2net did not start listening on 127.0.0.1:" << port_;
        // The probe above was a connection too; let ser2net finish with it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        device_ = makeDevice("127.0.0.1", port_);
        // This stays the last step: a failed ASSERT inside openPort returns from openPort only,
        // not from SetUp.
        openPort();
    }

    // Undoes SetUp in reverse: the session closes while ser2net still runs, then ser2net ends,
    // then the terminal closes. Every step checks its member first, because SetUp may have stopped
    // at any point.
    void TearDown() override {
        if (port_) {
            if (session_) {
                session_->close();
            }
        }
        session_.reset();
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (slave_ >= 0) {
            ::close(slave_);
        }
        if (master_ >= 0) {
            ::close(master_);
        }
        if (!dir_.empty()) {
            std::remove((dir_ + "/ser2net.yaml").c_str());
            std::remove((dir_ + "/ser2net.pid").c_str());
            ::rmdir(dir_.c_str());
        }
    }

    void openPort() {
        OpenResult opened = device_->open();
        ASSERT_EQ(opened.rc, kOk);
        session_ = std::move(opened.port);
    }

    // Sends a request that has parameters and no output, and returns its result code.
    std::uint32_t set(std::uint8_t function, const Bytes& parm) {
        return session_->ioctl(function, parm, {});
    }
    Bytes query(std::uint8_t function, std::size_t length) {
        // The filler shows which bytes the driver wrote: an expected 0 cannot come from an
        // untouched buffer. A failed request is recorded, and the test goes on.
        Bytes data(length, 0xA5);
        EXPECT_EQ(session_->ioctl(function, {}, data), kOk) << int{function};
        return data;
    }
    // Both ends that have the slave open share one set of terminal settings, so this sees what
    // ser2net changed.
    termios observed() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    speed_t observedSpeed() const {
        const termios t = observed();
        return ::cfgetospeed(&t);
    }
    // Waits at most 100 times 20 ms, about 2 s, for count bytes. The result is shorter on a
    // timeout and may be longer if more arrived in one read, so comparing it also catches surplus
    // bytes.
    Bytes readMaster(std::size_t count) const {
        Bytes got;
        for (int i = 0; i < 100 && got.size() < count; ++i) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                std::uint8_t buffer[256];
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) {
                    got.insert(got.end(), buffer, buffer + n);
                }
            }
        }
        return got;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string dir_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Port> session_;
};

TEST_F(Ser2netTest, SettingsReachTheDevice) {
    // The rate goes low byte first: 0x4B00 is 75 * 256 = 19200.
    ASSERT_EQ(set(fn::kSetBitRate, {0x00, 0x4B}), kOk); // 19200
    EXPECT_EQ(query(fn::kGetBitRate, 2), (Bytes{0x00, 0x4B}));
    EXPECT_EQ(observedSpeed(), B19200);
    EXPECT_NE(run("stty -F " + path_).find("speed 19200 baud"), std::string::npos);

    ASSERT_EQ(set(fn::kSetLineCtrl, {8, parity::kNone, stop_bits::kTwo, 0}), kOk);
    EXPECT_NE(observed().c_cflag & CSTOPB, 0U);
    EXPECT_EQ(query(fn::kGetLineCtrl, 4), (Bytes{8, 0, 2, 0}));
    // The blank before the name matters: stty prints "-cstopb" when the flag is off, which would
    // match without it.
    EXPECT_NE(run("stty -a -F " + path_).find(" cstopb"), std::string::npos);

    // The extended rate, as the program sends it: the queried packet with the rate replaced.
    Bytes ext = query(fn::kExtGetBitRate, 12);
    // Only the two low bytes change, to 0x2580 = 9600; the other ten go back as the query returned
    // them.
    ext[0] = 0x80;
    ext[1] = 0x25;
    ASSERT_EQ(set(fn::kExtSetBitRate, ext), kOk);
    EXPECT_EQ(observedSpeed(), B9600);
}

TEST_F(Ser2netTest, FlowControlOfTheDcbReachesTheDevice) {
    // The block is read, changed and written back, so fields the test does not touch keep their
    // values.
    Bytes dcb = query(fn::kGetDcbInfo, DcbInfo::kStorageSize);
    dcb[5] |= flow::kAutoTransmit | flow::kAutoReceive;
    ASSERT_EQ(set(fn::kSetDcbInfo, dcb), kOk);
    // termios splits software flow control in two: IXON obeys received stop characters and IXOFF
    // sends them, so both are checked.
    EXPECT_NE(observed().c_iflag & IXON, 0U);
    EXPECT_NE(observed().c_iflag & IXOFF, 0U);
    EXPECT_NE(run("stty -a -F " + path_).find(" ixon"), std::string::npos);

    dcb = query(fn::kGetDcbInfo, DcbInfo::kStorageSize);
    dcb[5] &= static_cast<std::uint8_t>(~(flow::kAutoTransmit | flow::kAutoReceive));
    dcb[4] |= hndshake::kCtsOutput;
    // The RTS mode is a field within the byte, so its old value is cleared before the new one is
    // set.
    dcb[5] = static_cast<std::uint8_t>((dcb[5] & ~flow::kRtsModeMask) | flow::kRtsInputHandshake);
    ASSERT_EQ(set(fn::kSetDcbInfo, dcb), kOk);
    // CRTSCTS is a single flag for both directions, set here by asking for CTS on output and RTS
    // on input together.
    EXPECT_NE(observed().c_cflag & CRTSCTS, 0U);
    EXPECT_EQ(observed().c_iflag & IXON, 0U);
}

TEST_F(Ser2netTest, BytesSentAtOnceArriveAndBytesFromTheDeviceAreQueued) {
    // 0xFF is telnet's command byte and has to be doubled on the wire; the far end must still see
    // it once. 0x00 must pass as well.
    for (const std::uint8_t b : {0x51, 0xFF, 0x00}) {
        ASSERT_EQ(set(fn::kTransmitImmediate, {b, 0, 0, 0}), kOk);
    }
    EXPECT_EQ(readMaster(3), (Bytes{0x51, 0xFF, 0x00}));

    const Bytes from = {'h', 'e', 'l', 'l', 'o', 0xFF, '!'};
    ASSERT_EQ(::write(master_, from.data(), from.size()), static_cast<ssize_t>(from.size()));
    Bytes queue;
    // The bytes cross ser2net and a socket first, so the count is asked for again for up to about
    // 2 s.
    for (int i = 0; i < 100; ++i) {
        queue = query(fn::kGetInQueue, 4);
        if (queue[0] == from.size()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Two words, low byte first: 7 bytes waiting, then 0x0400 = 1024.
    EXPECT_EQ(queue, (Bytes{static_cast<std::uint8_t>(from.size()), 0, 0x00, 0x04}));
}

TEST_F(Ser2netTest, TheNextOpenConnectsAfresh) {
    // 0x0960 = 2400 differs from the configured 9600, so the rate read after the next open shows
    // whether the old setting survived.
    ASSERT_EQ(set(fn::kSetBitRate, {0x60, 0x09}), kOk); // 2400
    ASSERT_EQ(session_->close(), kOk);
    session_.reset();
    // ser2net takes the device back at its own pace: a few bounded tries.
    OpenResult opened;
    // The 50 pauses of 50 ms add up to 2.5 s, plus the time the opens themselves take.
    for (int i = 0; i < 50 && opened.rc != kOk; ++i) {
        opened = device_->open();
        if (opened.rc != kOk) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_EQ(opened.rc, kOk);
    // query and set work on session_, so the new port has to be in place before them.
    session_ = std::move(opened.port);
    // ser2net opens the device again with the settings of its configuration.
    EXPECT_EQ(query(fn::kGetBitRate, 2), (Bytes{0x80, 0x25}));
    // Setting 2400 again shows that the new connection also carries settings through to the
    // terminal.
    ASSERT_EQ(set(fn::kSetBitRate, {0x60, 0x09}), kOk);
    EXPECT_EQ(observedSpeed(), B2400);
}

} // namespace
} // namespace qpm::serial::rfc2217
