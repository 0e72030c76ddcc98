// Every wait of the RFC 2217 driver ends at its deadline whatever the server sends: servers that
// flood the connection with bytes that carry no answer, during the open and after it, and a
// resolver that never answers. These run on the machine's clock against real sockets, so each
// bound is measured and asserted with a margin.
#include "rfc2217/flood_server.h"
#include "rfc2217/private_namespace.h"
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace qpm::serial::rfc2217 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using testing::FloodServer;
using testing::inPrivateNamespaces;

// Short limits keep the tests quick; the margin covers a loaded machine and the sanitizers.
constexpr Timing kTiming{Millis(800), Millis(400)};
constexpr Millis kMargin{500};

Millis since(Clock::time_point start) {
    return std::chrono::duration_cast<Millis>(Clock::now() - start);
}

std::unique_ptr<Device> deviceOn(std::uint16_t port) {
    return makeDevice("127.0.0.1", port, systemClock(), kTiming);
}

TEST(BoundedWaits, AFloodDuringTheOpenEndsItAtTheConnectTime) {
    for (const auto flood : {FloodServer::Flood::kNop, FloodServer::Flood::kEscapedData}) {
        FloodServer server(flood, false);
        ASSERT_NE(server.port(), 0);
        const auto start = Clock::now();
        const OpenResult opened = deviceOn(server.port())->open();
        const Millis took = since(start);
        EXPECT_EQ(opened.rc, kDeviceFailure);
        EXPECT_GE(took, kTiming.connect - Millis(5));
        EXPECT_LE(took, kTiming.connect + kMargin) << static_cast<int>(flood);
    }
}

TEST(BoundedWaits, AFloodAfterTheOpenEndsEachRequestAtItsAnswerTime) {
    for (const auto flood : {FloodServer::Flood::kNop, FloodServer::Flood::kEscapedData}) {
        SCOPED_TRACE(static_cast<int>(flood));
        FloodServer server(flood, true);
        ASSERT_NE(server.port(), 0);
        OpenResult opened = deviceOn(server.port())->open();
        ASSERT_EQ(opened.rc, kOk);
        Port& port = *opened.port;
        Bytes data(2, 0xA5);
        // The request, then the next, which waits for the fence the flood never answers.
        for (int i = 0; i < 2; ++i) {
            const auto start = Clock::now();
            EXPECT_EQ(port.ioctl(fn::kGetBitRate, {}, data), kDeviceFailure);
            const Millis took = since(start);
            EXPECT_GE(took, kTiming.answer - Millis(5));
            EXPECT_LE(took, kTiming.answer + kMargin);
        }
        // The session is over: at once.
        const auto start = Clock::now();
        EXPECT_EQ(port.ioctl(fn::kGetBitRate, {}, data), kDeviceFailure);
        EXPECT_LE(since(start), kMargin);
        EXPECT_EQ(data, (Bytes{0xA5, 0xA5}));
        EXPECT_EQ(port.close(), kOk);
    }
}

// ---- A resolver that never answers ----------------------------------------------------------

// Reports "RC MS QUERIES".
std::string lookUpWithADeafResolver() {
    testing::DeafResolver resolver;
    if (!resolver.error().empty()) {
        return "skip " + resolver.error();
    }
    const auto start = Clock::now();
    const OpenResult opened = makeDevice("lab.example.com", 2217, systemClock(), kTiming)->open();
    const long long took = since(start).count();
    return std::to_string(opened.rc) + " " + std::to_string(took) + " " +
           std::to_string(resolver.queries());
}

TEST(BoundedWaits, AHostNameLookupThatDoesNotFinishInTimeFailsTheOpenInTime) {
    const std::string line = inPrivateNamespaces(lookUpWithADeafResolver);
    if (line.rfind("skip ", 0) == 0) {
        GTEST_SKIP() << line.substr(5);
    }
    unsigned rc = 0;
    long long took = 0;
    int queries = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u %lld %d", &rc, &took, &queries), 3) << line;
    EXPECT_EQ(rc, kDeviceFailure);
    EXPECT_GE(queries, 1) << "the lookup never reached the test's resolver";
    EXPECT_GE(took, kTiming.connect.count() - 5);
    EXPECT_LE(took, (kTiming.connect + kMargin).count());
}

// A server that asks again and again for an option the driver refuses, each time wanting a
// reply, and reads none of them: the replies fill the socket (small buffers, the namespace's
// own). The flood starts late in the request, so a reply that waited for room past the
// request's deadline would show; the stream is broken instead, and the request fails at once.
// Reports "RC MS".
std::string askWithoutReadingLateInTheRequest() {
    std::ofstream("/proc/sys/net/ipv4/tcp_wmem") << "4096 4096 4096\n";
    std::ofstream("/proc/sys/net/ipv4/tcp_rmem") << "4096 4096 4096\n";
    constexpr Timing timing{Millis(800), Millis(3000)};
    FloodServer server(FloodServer::Flood::kNegotiation, true, timing.answer - Millis(150));
    OpenResult opened = makeDevice("127.0.0.1", server.port(), systemClock(), timing)->open();
    if (opened.rc != kOk) {
        return "open " + std::to_string(opened.rc);
    }
    Bytes data(2, 0xA5);
    const auto start = Clock::now();
    const std::uint32_t rc = opened.port->ioctl(fn::kGetBitRate, {}, data);
    const long long took = since(start).count();
    (void)opened.port->close();
    return std::to_string(rc) + " " + std::to_string(took);
}

TEST(BoundedWaits, RepliesTheServerDoesNotReadDoNotHoldARequestPastItsDeadline) {
    const std::string line = inPrivateNamespaces(askWithoutReadingLateInTheRequest);
    if (line.rfind("skip ", 0) == 0) {
        GTEST_SKIP() << line.substr(5);
    }
    unsigned rc = 0;
    long long took = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u %lld", &rc, &took), 2) << line;
    EXPECT_EQ(rc, kDeviceFailure);
    // A reply that waited for room would have held the request up to one answer time more.
    EXPECT_LE(took, 3000 + kMargin.count()) << line;
}

// Against a server that reads nothing, with small socket buffers (the namespace's own): each 44h
// returns at once, and once the socket and the driver's own 1024 bytes are full, 44h answers 31,
// also at once. Reports "RC CALLS SLOWEST_MS".
std::string transmitToADeafServer() {
    std::ofstream("/proc/sys/net/ipv4/tcp_wmem") << "4096 4096 4096\n";
    std::ofstream("/proc/sys/net/ipv4/tcp_rmem") << "4096 4096 4096\n";
    FloodServer server(FloodServer::Flood::kDeaf, true);
    OpenResult opened = deviceOn(server.port())->open();
    if (opened.rc != kOk) {
        return "open " + std::to_string(opened.rc);
    }
    const Bytes byte = {0xFF, 0, 0, 0}; // escaped: two bytes in the stream
    Millis slowest{0};
    std::uint32_t rc = kOk;
    int calls = 0;
    for (; calls < 100000 && rc == kOk; ++calls) {
        const auto one = Clock::now();
        rc = opened.port->ioctl(fn::kTransmitImmediate, byte, {});
        slowest = std::max(slowest, since(one));
    }
    (void)opened.port->close();
    return std::to_string(rc) + " " + std::to_string(calls) + " " + std::to_string(slowest.count());
}

TEST(BoundedWaits, TransmitImmediateNeverWaitsForTheServer) {
    const std::string line = inPrivateNamespaces(transmitToADeafServer);
    if (line.rfind("skip ", 0) == 0) {
        GTEST_SKIP() << line.substr(5);
    }
    unsigned rc = 0;
    int calls = 0;
    long long slowest = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u %d %lld", &rc, &calls, &slowest), 3) << line;
    EXPECT_EQ(rc, kDeviceFailure) << "after " << calls << " calls";
    EXPECT_LE(slowest, kMargin.count());
}

} // namespace
} // namespace qpm::serial::rfc2217
