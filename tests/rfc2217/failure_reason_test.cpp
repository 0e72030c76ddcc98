// Why an open or a request fails: each failure of the session carries the reason the trace, the
// probe and the launcher report beside its 31.
#include "rfc2217/fake_server.h"
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"
#include "serial/rfc2217/session.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace qpm::serial::rfc2217::testing {
namespace {

using F = FakeServer::Fault;

// A loopback port nobody listens on: bound, never listening, so a connection is refused.
class RefusingPort {
  public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // The address asks for port 0, so the kernel picks a free one and getsockname reads back
        // its number. If either call fails, port_ stays 0, which the open test rules out before it
        // connects.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
            port_ = ntohs(a.sin_port);
        }
    }
    // The socket stays open for the object's whole life because that keeps the number taken: once
    // it is closed, another process could bind the port and listen, and the connection would no
    // longer be refused.
    ~RefusingPort() { ::close(fd_); }
    std::uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

TEST(FailureReason, AnOpenThatFailsSaysWhy) {
    struct Case {
        F fault;
        const char* why;
    };
    for (const Case c : {
             Case{F::kSilent, "no answer to the Telnet negotiation in 3000 ms"},
             Case{F::kRefuseComPort, "the server refuses the Com Port Control Option"},
             Case{F::kMute, "no answer in 3000 ms"},
             Case{F::kGarbage, "the server broke the Telnet stream"},
             Case{F::kCloseMidAnswer, "the server closed the connection"},
             Case{F::kBadLength, "the server sent a message the option does not have"},
         }) {
        // A new server for each case, since a fault stays set and the connection state belongs to
        // the server. It is passed to open() a second time as the clock, which is what makes it
        // run at all: it serves from inside the driver's waits.
        FakeServer server;
        server.fault = c.fault;
        std::string why;
        EXPECT_EQ(Session::open("127.0.0.1", server.port(), server, Timing{}, why), nullptr);
        EXPECT_EQ(why, c.why) << static_cast<int>(c.fault);
    }
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    // Used only as the clock here; nothing connects to its own port.
    FakeServer clock;
    std::string why;
    EXPECT_EQ(Session::open("127.0.0.1", refusing.port(), clock, Timing{}, why), nullptr);
    EXPECT_EQ(why, "connection refused");
}

TEST(FailureReason, ARequestThatFailsSaysWhyAndSoDoesTheSessionsEnd) {
    FakeServer server;
    std::string why;
    const auto session = Session::open("127.0.0.1", server.port(), server, Timing{}, why);
    ASSERT_NE(session, nullptr) << why;
    std::uint32_t answer = 0;
    // Set only after the open, which makes requests of the option itself and would use up a fault
    // that lasts for one request.
    server.fault = F::kWrongOnce;
    EXPECT_EQ(session->exchange(comport::kSetBaudRate, 0, answer), Session::Outcome::kFailed);
    EXPECT_EQ(session->failure(), "the server answered about another setting");
    // Behind the fence, which the server answers, the next request is answered.
    EXPECT_EQ(session->exchange(comport::kSetBaudRate, 0, answer), Session::Outcome::kAnswered);
    server.fault = F::kMute;
    // The value 0 asks for the rate without changing it. The request runs out of time on the
    // server's clock, and the session survives this first miss; it ends only when the next request
    // finds its fence unanswered too.
    EXPECT_EQ(session->exchange(comport::kSetBaudRate, 0, answer), Session::Outcome::kFailed);
    EXPECT_EQ(session->failure(), "no answer in 1000 ms");
    // This one's fence goes unanswered: the server answers nothing any more.
    EXPECT_EQ(session->exchange(comport::kSetBaudRate, 0, answer), Session::Outcome::kFailed);
    const std::string over =
        "the server answers nothing any more: no answer to the fence in 1000 ms";
    EXPECT_EQ(session->failure(), over);
    EXPECT_FALSE(session->alive());
    EXPECT_EQ(session->endedBecause(), over);
    // From here failure() puts a prefix before the reason the session ended.
    EXPECT_EQ(session->exchange(comport::kSetBaudRate, 0, answer), Session::Outcome::kFailed);
    EXPECT_EQ(session->failure(), "the session is over: " + over);
}

} // namespace
} // namespace qpm::serial::rfc2217::testing

namespace qpm::serial::rfc2217::testing {
namespace {

// Through the port: the code the program sees, and beside it the reason.
TEST(FailureReason, ThePortAnswersTheCodeAndItsReason) {
    RefusingPort refusing;
    auto clock = std::make_shared<FakeServer>();
    const OpenResult refused = makeDevice("127.0.0.1", refusing.port(), clock, Timing{})->open();
    EXPECT_EQ(refused.rc, kDeviceFailure);
    EXPECT_EQ(refused.reason, "connection refused");

    // Shared with the device as its clock, while the test keeps its own pointer to change faults
    // and settings between requests.
    auto server = std::make_shared<FakeServer>();
    OpenResult opened = makeDevice("127.0.0.1", server->port(), server, Timing{})->open();
    ASSERT_EQ(opened.rc, kOk);
    Port& port = *opened.port;
    std::uint8_t rate[2] = {};
    server->refusedRates = {2400};
    // 2400 is 0x0960, low byte first. The server answers with the rate it already has, and that
    // mismatch becomes the invalid parameter code.
    const std::uint8_t slow[] = {0x60, 0x09};
    const Result kept = port.ioctl(fn::kSetBitRate, slow, {});
    EXPECT_EQ(kept.code(), kInvalidParameter);
    EXPECT_EQ(kept.reason(), "the server keeps its setting");
    server->fault = F::kMute;
    const Result silent = port.ioctl(fn::kGetBitRate, {}, rate);
    EXPECT_EQ(silent.code(), kDeviceFailure);
    EXPECT_EQ(silent.reason(), "no answer in 1000 ms");
    EXPECT_EQ(describe(silent), "31 (no answer in 1000 ms)");
    const Result over = port.ioctl(fn::kGetBitRate, {}, rate);
    EXPECT_EQ(over.reason(),
              "the server answers nothing any more: no answer to the fence in 1000 ms");
    // A different function, to show that every later request fails on the ended session and not
    // only the one that met the silence.
    const Result later = port.ioctl(fn::kGetComStatus, {}, std::span(rate).first(1));
    EXPECT_EQ(later.code(), kDeviceFailure);
    EXPECT_EQ(later.reason(), "the session is over: the server answers nothing any more: no "
                              "answer to the fence in 1000 ms");
}

} // namespace
} // namespace qpm::serial::rfc2217::testing
