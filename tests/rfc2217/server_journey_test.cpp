// The driver against real RFC 2217 servers on 127.0.0.1, each serving a pseudo-terminal that the
// test watches from its own end: ser2net with its telnet(rfc2217) accepter, and pyserial's own
// server side (tests/rfc2217/pyserial_server.py on a socat pair). The same operator journey runs
// against both.
#include "rfc2217/pyserial_process.h"
#include "rfc2217/ser2net_process.h"
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qpm::serial::rfc2217 {
namespace {

using testing::Ser2netTerminal;
using Bytes = std::vector<std::uint8_t>;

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

// pyserial's server serving one end of a socat pair; the test opens the served end to read its
// settings and the other end to see and make the traffic.
class PyserialTerminal {
  public:
    PyserialTerminal() {
        if (!server_.error().empty()) {
            return;
        }
        settings_ = ::open(server_.served().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        peer_ = ::open(server_.peer().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~PyserialTerminal() {
        for (const int fd : {settings_, peer_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    std::string error() const {
        return !server_.error().empty()     ? server_.error()
               : settings_ < 0 || peer_ < 0 ? "cannot open the socat pair"
                                            : "";
    }
    std::uint16_t port() const { return server_.port(); }
    int settings() const { return settings_; }
    const std::string& path() const { return server_.served(); }
    int peer() const { return peer_; }

  private:
    testing::PyserialServer server_;
    int settings_ = -1;
    int peer_ = -1;
};

template <class Terminal> class ServerJourney : public ::testing::Test {
  protected:
    void SetUp() override {
        terminal_ = std::make_unique<Terminal>();
        if (!terminal_->error().empty()) {
            GTEST_SKIP() << terminal_->error() << ": the test against this server does not run";
        }
        device_ = makeDevice("127.0.0.1", terminal_->port());
        openPort();
    }

    void TearDown() override {
        if (session_) {
            (void)session_->close();
        }
        session_.reset();
        terminal_.reset();
    }

    void openPort() {
        OpenResult opened = device_->open();
        ASSERT_EQ(opened.rc, kOk);
        session_ = std::move(opened.port);
    }

    std::uint32_t set(std::uint8_t function, const Bytes& parm) {
        return session_->ioctl(function, parm, {});
    }
    Bytes query(std::uint8_t function, std::size_t length) {
        Bytes data(length, 0xA5);
        EXPECT_EQ(session_->ioctl(function, {}, data), kOk) << int{function};
        return data;
    }
    termios observed() const {
        termios t{};
        ::tcgetattr(terminal_->settings(), &t);
        return t;
    }
    speed_t observedSpeed() const {
        const termios t = observed();
        return ::cfgetospeed(&t);
    }
    std::string stty() const { return run("stty -a -F " + terminal_->path()); }
    Bytes readPeer(std::size_t count) const {
        Bytes got;
        for (int i = 0; i < 100 && got.size() < count; ++i) {
            pollfd p{terminal_->peer(), POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                std::uint8_t buffer[256];
                const ssize_t n = ::read(terminal_->peer(), buffer, sizeof buffer);
                if (n > 0) {
                    got.insert(got.end(), buffer, buffer + n);
                }
            }
        }
        return got;
    }

    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Port> session_;
};

using Servers = ::testing::Types<Ser2netTerminal, PyserialTerminal>;
TYPED_TEST_SUITE(ServerJourney, Servers);

TYPED_TEST(ServerJourney, SettingsReachTheDevice) {
    ASSERT_EQ(this->set(fn::kSetBitRate, {0x00, 0x4B}), kOk); // 19200
    EXPECT_EQ(this->query(fn::kGetBitRate, 2), (Bytes{0x00, 0x4B}));
    EXPECT_EQ(this->observedSpeed(), B19200);
    EXPECT_NE(this->stty().find("speed 19200 baud"), std::string::npos);

    ASSERT_EQ(this->set(fn::kSetLineCtrl, {8, parity::kNone, stop_bits::kTwo, 0}), kOk);
    EXPECT_NE(this->observed().c_cflag & CSTOPB, 0U);
    EXPECT_EQ(this->query(fn::kGetLineCtrl, 4), (Bytes{8, 0, 2, 0}));
    EXPECT_NE(this->stty().find(" cstopb"), std::string::npos);

    // The extended rate, as the program sends it: the queried packet with the rate replaced.
    Bytes ext = this->query(fn::kExtGetBitRate, 12);
    ext[0] = 0x80;
    ext[1] = 0x25;
    ASSERT_EQ(this->set(fn::kExtSetBitRate, ext), kOk);
    EXPECT_EQ(this->observedSpeed(), B9600);
}

// Every flow control setting the driver takes reaches the terminal; hardware flow control asked
// for by one half reads back with both; what the option cannot carry is refused and changes
// nothing.
TYPED_TEST(ServerJourney, FlowControlOfTheDcbReachesTheDevice) {
    const auto setFlow = [this](std::uint8_t hndShake, std::uint8_t flowReplace) {
        Bytes dcb = this->query(fn::kGetDcbInfo, DcbInfo::kStorageSize);
        dcb[4] = hndShake;
        dcb[5] = flowReplace;
        return this->set(fn::kSetDcbInfo, dcb);
    };
    const auto flags = [this] {
        const termios t = this->observed();
        return std::array<bool, 3>{(t.c_iflag & IXON) != 0, (t.c_iflag & IXOFF) != 0,
                                   (t.c_cflag & CRTSCTS) != 0};
    };
    using Flags = std::array<bool, 3>;

    ASSERT_EQ(setFlow(0x01, 0x43), kOk); // XON/XOFF both ways
    EXPECT_EQ(flags(), (Flags{true, true, false}));
    EXPECT_NE(this->stty().find(" ixon"), std::string::npos);

    ASSERT_EQ(setFlow(0x09, 0x40), kOk); // the CTS output handshake alone
    EXPECT_EQ(flags(), (Flags{false, false, true}));
    EXPECT_NE(this->stty().find(" crtscts"), std::string::npos);
    Bytes dcb = this->query(fn::kGetDcbInfo, DcbInfo::kStorageSize);
    EXPECT_EQ(dcb[4], 0x09);
    EXPECT_EQ(dcb[5], 0x80);

    ASSERT_EQ(setFlow(0x09, 0x40), kOk); // the RTS handshake switched off
    EXPECT_EQ(flags(), (Flags{false, false, false}));
    dcb = this->query(fn::kGetDcbInfo, DcbInfo::kStorageSize);
    EXPECT_EQ(dcb[4], 0x01);
    EXPECT_EQ(dcb[5], 0x40);

    ASSERT_EQ(setFlow(0x01, 0x80), kOk); // the RTS input handshake alone
    EXPECT_EQ(flags(), (Flags{false, false, true}));

    for (const auto& [hndShake, flowReplace] : {std::pair<std::uint8_t, std::uint8_t>{0x01, 0x41},
                                                {0x01, 0x42},
                                                {0x11, 0x40},
                                                {0x21, 0x40},
                                                {0x02, 0x40}}) {
        EXPECT_EQ(setFlow(hndShake, flowReplace), kInvalidParameter)
            << int{hndShake} << "/" << int{flowReplace};
        EXPECT_EQ(flags(), (Flags{false, false, true}));
    }

    ASSERT_EQ(setFlow(0x01, 0x40), kOk); // none
    EXPECT_EQ(flags(), (Flags{false, false, false}));
}

TYPED_TEST(ServerJourney, BytesSentAtOnceArriveAndBytesFromTheDeviceAreQueued) {
    for (const std::uint8_t b : {0x51, 0xFF, 0x00}) {
        ASSERT_EQ(this->set(fn::kTransmitImmediate, {b, 0, 0, 0}), kOk);
    }
    EXPECT_EQ(this->readPeer(3), (Bytes{0x51, 0xFF, 0x00}));

    const Bytes from = {'h', 'e', 'l', 'l', 'o', 0xFF, '!'};
    ASSERT_EQ(::write(this->terminal_->peer(), from.data(), from.size()),
              static_cast<ssize_t>(from.size()));
    Bytes queue;
    for (int i = 0; i < 100; ++i) {
        queue = this->query(fn::kGetInQueue, 4);
        if (queue[0] == from.size()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(queue, (Bytes{static_cast<std::uint8_t>(from.size()), 0, 0x00, 0x04}));
}

TYPED_TEST(ServerJourney, TheNextOpenConnectsAfresh) {
    ASSERT_EQ(this->set(fn::kSetBitRate, {0x60, 0x09}), kOk); // 2400
    ASSERT_EQ(this->session_->close(), kOk);
    this->session_.reset();
    // A server takes the device back at its own pace: a few bounded tries.
    OpenResult opened;
    for (int i = 0; i < 50 && opened.rc != kOk; ++i) {
        opened = this->device_->open();
        if (opened.rc != kOk) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_EQ(opened.rc, kOk);
    this->session_ = std::move(opened.port);
    // Both open the device again as at the start.
    EXPECT_EQ(this->query(fn::kGetBitRate, 2), (Bytes{0x80, 0x25}));
    ASSERT_EQ(this->set(fn::kSetBitRate, {0x60, 0x09}), kOk);
    EXPECT_EQ(this->observedSpeed(), B2400);
}

} // namespace
} // namespace qpm::serial::rfc2217
