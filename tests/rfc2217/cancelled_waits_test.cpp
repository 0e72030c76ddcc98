// The RFC 2217 driver gives up a wait at once when the cancel signal is raised: an open on a
// server that accepts and never answers ends long before its deadline, and a request whose answer
// wait is cancelled fails as a missed answer does, after which the session goes on (against
// pyserial's server, which answers every request). On the machine's clock and real sockets.
#include "rfc2217/pyserial_process.h"
#include "serial/cancel.h"
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qpm::serial::rfc2217 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Steady = std::chrono::steady_clock;

constexpr Timing kTiming{Millis(3000), Millis(2000)};
constexpr Millis kCancelAfter{200};
constexpr Millis kMargin{500};

Millis since(Steady::time_point start) {
    return std::chrono::duration_cast<Millis>(Steady::now() - start);
}

// Clears the signal however the test ends, so no later test inherits it.
class RaisedLater {
  public:
    explicit RaisedLater(Millis after)
        : raiser_([after] {
              std::this_thread::sleep_for(after);
              CancelSignal::shared().raise();
          }) {}
    ~RaisedLater() {
        raiser_.join();
        CancelSignal::shared().clear();
    }
    RaisedLater(const RaisedLater&) = delete;
    RaisedLater& operator=(const RaisedLater&) = delete;

  private:
    std::thread raiser_;
};

// A listening socket whose connections the kernel completes and nobody serves.
class DeafServer {
  public:
    DeafServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::listen(fd_, 4) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~DeafServer() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    DeafServer(const DeafServer&) = delete;
    DeafServer& operator=(const DeafServer&) = delete;
    std::uint16_t port() const { return port_; }

  private:
    int fd_;
    std::uint16_t port_ = 0;
};

TEST(CancelledWaits, AnOpenOnAServerThatNeverAnswersEndsWhenCancelled) {
    DeafServer server;
    ASSERT_NE(server.port(), 0);
    const auto device = makeDevice("127.0.0.1", server.port(), systemClock(), kTiming);
    const auto start = Steady::now();
    OpenResult opened;
    {
        const RaisedLater cancel(kCancelAfter);
        opened = device->open();
    }
    const Millis took = since(start);
    EXPECT_EQ(opened.rc, kDeviceFailure);
    EXPECT_EQ(opened.port, nullptr);
    EXPECT_GE(took, kCancelAfter - Millis(5));
    EXPECT_LE(took, kCancelAfter + kMargin) << "the connect time is " << kTiming.connect.count();
}

TEST(CancelledWaits, ASessionGoesOnAfterACancelledAnswer) {
    const testing::PyserialServer server;
    ASSERT_TRUE(server.error().empty()) << server.error();
    const auto device = makeDevice("127.0.0.1", server.port(), systemClock(), kTiming);
    OpenResult opened = device->open();
    ASSERT_EQ(opened.rc, kOk);
    Port& port = *opened.port;
    Bytes data(2, 0xA5);
    const Bytes rate{0x80, 0x25}; // 9600, low byte first
    ASSERT_EQ(port.ioctl(fn::kSetBitRate, rate, {}), kOk);

    // Raised before the request: its answer is not waited for at all.
    CancelSignal::shared().raise();
    const auto start = Steady::now();
    const std::uint32_t cancelled = port.ioctl(fn::kGetBitRate, {}, data);
    CancelSignal::shared().clear();
    EXPECT_EQ(cancelled, kDeviceFailure);
    EXPECT_LE(since(start), kMargin);
    EXPECT_EQ(data, (Bytes{0xA5, 0xA5})) << "a failed request fills nothing";

    // The late answer is not taken for the next one's, and the session answers again.
    EXPECT_EQ(port.ioctl(fn::kGetBitRate, {}, data), kOk);
    EXPECT_EQ(data, rate);
    EXPECT_EQ(port.close(), kOk);
}

} // namespace
} // namespace qpm::serial::rfc2217
