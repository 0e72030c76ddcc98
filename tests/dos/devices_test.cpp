// DosOpen, DosClose and DosDevIOCtl over the device table, and the request trace.
#include "dos/devices.h"
#include "dos/stream_trace.h"
#include "dos/trace_sink.h"
#include "qpm/devioctl.h"
#include "qpm/pmdos.h"
#include "serial/sim/sim.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace dos = qpm::dos;
namespace serial = qpm::serial;
namespace sim = qpm::serial::sim;
using Wiring = sim::Options::Wiring;

// Takes only bare lines. Failed requests arrive here without their reason, which is what lets the
// exact-form test compare whole lines.
struct Lines final : dos::TraceSink {
    void traceLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// A sink that shows reasons, as the trace on standard error does: "LINE (REASON)".
struct ReasonedLines final : dos::TraceSink {
    void traceLine(std::string_view line) override { lines.emplace_back(line); }
    // The parentheses appear only for a non-empty reason, so a success such as "close COM2 rc=0"
    // is stored exactly as it came.
    void traceWithReason(std::string_view line, std::string_view reason) override {
        lines.push_back(std::string(line) +
                        (reason.empty() ? "" : " (" + std::string(reason) + ")"));
    }
    std::vector<std::string> lines;
};

// A device that refuses every open with a chosen code, or claims success without a session.
class RefusingDevice final : public serial::Device {
  public:
    explicit RefusingDevice(std::uint32_t rc, std::string reason = {})
        : rc_(rc), reason_(std::move(reason)) {}
    // The session is null whatever the code is. Built with NO_ERROR, the device therefore gives
    // the contradictory answer of success with nothing to talk to.
    serial::OpenResult open() override { return {rc_, nullptr, reason_}; }

  private:
    std::uint32_t rc_;
    std::string reason_;
};

class DosDevices : public ::testing::Test {
  protected:
    // Ports 1 and 2 are wired to each other and port 3 to itself. Port 4 stays empty, for tests
    // that put a refusing device there. The empty braces are the list of injected failures, which
    // some tests fill in.
    void SetUp() override {
        dos::resetDevices();
        dos::setDevice(1, bench_.makeDevice(1, {Wiring::kPeer, 2, {}}));
        dos::setDevice(2, bench_.makeDevice(2, {Wiring::kPeer, 1, {}}));
        dos::setDevice(3, bench_.makeDevice(3, {Wiring::kLoop, 0, {}}));
    }
    void TearDown() override {
        // The sinks are locals of the test bodies and are gone by now. A test that an ASSERT ended
        // early never reached its own detaching call, so without this line the pointer would
        // dangle into the next test.
        dos::setTraceSink(nullptr);
        dos::resetDevices();
    }

    // Only the action pointer gets a substitute when null. The name and handle pointers pass
    // through untouched, so that tests can hand DosOpen a null one.
    static APIRET open(PCSZ name, HFILE* hf, ULONG* action = nullptr) {
        ULONG scratch = 0;
        return DosOpen(name, hf, action != nullptr ? action : &scratch, 0, FILE_NORMAL,
                       OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                       OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr);
    }
    static HFILE openOk(PCSZ name) {
        HFILE hf = 0;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a failed open the test goes on with whatever handle it got, 0 if none was
        // written.
        EXPECT_EQ(open(name, &hf), NO_ERROR) << name;
        return hf;
    }

    sim::Bench bench_;
};

TEST_F(DosDevices, OpenByName) {
    // Gives COM4 a code of its own, so the table can tell a recognised name whose device refuses
    // from a name that matches no port, which answers ERROR_OPEN_FAILED.
    dos::setDevice(4, std::make_unique<RefusingDevice>(ERROR_DEVICE_IN_USE));
    struct Case {
        const char* name;
        APIRET rc;
    };
    // Only the four exact names name a port: "com2" and "COM02" name none, as in --port.
    for (const Case c : {Case{"COM1", NO_ERROR}, Case{"COM3", NO_ERROR},
                         Case{"com2", ERROR_OPEN_FAILED}, Case{"Com2", ERROR_OPEN_FAILED},
                         Case{"COM02", ERROR_OPEN_FAILED}, Case{"COM4", ERROR_DEVICE_IN_USE},
                         Case{"COM5", ERROR_OPEN_FAILED}, Case{"COM0", ERROR_OPEN_FAILED},
                         Case{"COM", ERROR_OPEN_FAILED}, Case{"COM10", ERROR_OPEN_FAILED},
                         Case{"LPT1", ERROR_OPEN_FAILED}, Case{"", ERROR_OPEN_FAILED}}) {
        // Both outputs start with recognisable values. A failed open must leave them standing, and
        // a successful one must replace them with a non-zero handle and FILE_EXISTED.
        HFILE hf = 0xDEAD;
        ULONG action = 0xBEEF;
        EXPECT_EQ(open(c.name, &hf, &action), c.rc) << c.name;
        if (c.rc == NO_ERROR) {
            EXPECT_NE(hf, 0U) << c.name;
            EXPECT_NE(hf, 0xDEADU) << c.name;
            EXPECT_EQ(action, ULONG{FILE_EXISTED}) << c.name;
        } else {
            EXPECT_EQ(hf, 0xDEADU) << "handle written on failure: " << c.name;
            EXPECT_EQ(action, 0xBEEFU) << c.name;
        }
    }
}

TEST_F(DosDevices, OpenFailsSafelyWithoutDeviceOrArguments) {
    // Takes away the loop port from SetUp, so the name is still valid but nothing stands behind
    // it.
    dos::setDevice(3, nullptr);
    dos::setDevice(4, std::make_unique<RefusingDevice>(NO_ERROR)); // success without a session
    HFILE hf = 0xDEAD;
    EXPECT_EQ(open("COM3", &hf), ERROR_OPEN_FAILED);
    // The device reports NO_ERROR but has no session. The caller must get a failure, not a handle
    // that leads nowhere.
    EXPECT_EQ(open("COM4", &hf), ERROR_GEN_FAILURE);
    EXPECT_EQ(open(nullptr, &hf), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(open("COM1", nullptr), ERROR_INVALID_PARAMETER);
    // One check serves every open above that was given hf, since none of them may write it.
    EXPECT_EQ(hf, 0xDEADU);
}

TEST_F(DosDevices, EveryOpenGetsAHandleNeverSeenBefore) {
    const HFILE a = openOk("COM1");
    const HFILE b = openOk("COM1"); // the same port twice: two sessions
    EXPECT_NE(a, b);
    EXPECT_EQ(DosClose(a), NO_ERROR);
    const HFILE c = openOk("COM1");
    // The handle closed just before must not come back, or a caller still holding the old number
    // would reach the new session.
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // The sessions behind b and c are still open here. SetUp is called by hand to refill the
    // table, and the next handle must still differ from all earlier ones, so the numbering has to
    // survive a reset.
    dos::resetDevices();
    SetUp();
    const HFILE d = openOk("COM1");
    EXPECT_TRUE(d != a && d != b && d != c) << "not reused within the process";
}

TEST_F(DosDevices, CloseAndRequestsNeedAnOpenHandle) {
    const HFILE hf = openOk("COM3");
    EXPECT_EQ(DosClose(hf), NO_ERROR);
    EXPECT_EQ(DosClose(hf), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosClose(0), ERROR_INVALID_HANDLE);
    std::array<std::uint8_t, 2> data = {0xEE, 0xEE};
    EXPECT_EQ(DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_GETBAUDRATE, nullptr, 0, nullptr, data.data(), 2,
                          nullptr),
              ERROR_INVALID_HANDLE);
    // A rate query that got through would have overwritten this byte, so 0xEE shows that the
    // closed handle stopped the request before any answer was written.
    EXPECT_EQ(data[0], 0xEE);
}

TEST_F(DosDevices, RequestsReachTheDriverWithTheirMaximumLengths) {
    const HFILE hf = openOk("COM3");
    std::array<std::uint8_t, 4> data = {0xEE, 0xEE, 0xEE, 0xEE};
    ULONG parmLen = 77;
    ULONG dataLen = 88;
    struct Case {
        ULONG category, function;
        ULONG dataMax;
        APIRET rc;
        std::array<std::uint8_t, 4> after;
    };
    // Each row expects a different stage to decide. Function 0x161 has 61h, the rate query, as its
    // low byte, so cutting it to eight bits would wrongly succeed. A maximum of 1 cannot hold the
    // two-byte rate, and no partial byte may appear. The last row answers 80 25, low byte first:
    // 0x2580, or 9600. The two bytes beyond the maximum stay 0xEE.
    for (const Case c : {
             Case{2, ASYNC_GETBAUDRATE, 2, ERROR_INVALID_FUNCTION, {0xEE, 0xEE, 0xEE, 0xEE}},
             Case{IOCTL_ASYNC, 0x161, 2, ERROR_BAD_COMMAND, {0xEE, 0xEE, 0xEE, 0xEE}},
             Case{IOCTL_ASYNC, 0x75, 2, ERROR_BAD_COMMAND, {0xEE, 0xEE, 0xEE, 0xEE}},
             Case{IOCTL_ASYNC,
                  ASYNC_GETBAUDRATE,
                  1,
                  ERROR_INVALID_PARAMETER,
                  {0xEE, 0xEE, 0xEE, 0xEE}},
             Case{IOCTL_ASYNC, ASYNC_GETBAUDRATE, 2, NO_ERROR, {0x80, 0x25, 0xEE, 0xEE}},
         }) {
        // The buffer is shared by all rows, so it is refilled to keep one row's answer from
        // showing up in the next.
        data.fill(0xEE);
        EXPECT_EQ(DosDevIOCtl(hf, c.category, c.function, nullptr, 0, &parmLen, data.data(),
                              c.dataMax, &dataLen),
                  c.rc)
            << c.function;
        EXPECT_EQ(data, c.after) << c.function;
    }
    EXPECT_EQ(parmLen, 77U) << "length words are left as they are";
    EXPECT_EQ(dataLen, 88U);

    // A missing packet is no packet, whatever length comes with it.
    EXPECT_EQ(
        DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_SETBAUDRATE, nullptr, 2, nullptr, nullptr, 0, nullptr),
        ERROR_INVALID_PARAMETER);
}

TEST_F(DosDevices, TraceLinesHaveTheirExactForm) {
    Lines trace;
    dos::setTraceSink(&trace);
    HFILE hf = 0;
    ASSERT_EQ(open("COM1", &hf), NO_ERROR);
    std::array<std::uint8_t, 2> word = {0, 0};
    DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_GETBAUDRATE, nullptr, 0, nullptr, word.data(), 2, nullptr);
    // Low byte first: 0x9600 is 38400. The trace prints bytes in memory order, hence "parm=0096".
    std::array<std::uint8_t, 2> rate = {0x00, 0x96};
    DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_SETBAUDRATE, rate.data(), 2, nullptr, nullptr, 0, nullptr);
    // One storage for both packets: the parameter is traced as sent, the data after the call.
    std::array<std::uint8_t, 2> masks = {0x00, 0xFD};
    // The first call sends 00 fd and its answer 00 00 lands in the same storage, so the second
    // call sends 00 00. The two expected lines differ only in parm, which shows that the parameter
    // bytes are captured before the driver writes.
    for (int issue = 0; issue < 2; ++issue) {
        DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_SETMODEMCTRL, masks.data(), 2, nullptr, masks.data(), 2,
                    nullptr);
    }
    std::array<std::uint8_t, 4> line = {0xEE, 0xEE, 0xEE, 0xEE};
    // Refused for its length, yet traced with three bytes of the buffer. The next call allows four
    // and shows four, so the dump follows the caller's maximum, even on failure.
    DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_GETLINECTRL, nullptr, 0, nullptr, line.data(), 3, nullptr);
    DosDevIOCtl(hf, 5, ASYNC_GETLINECTRL, nullptr, 0, nullptr, line.data(), 4, nullptr);
    // The function number is traced in full as 141h, not cut down to 41h, which is a valid
    // request.
    DosDevIOCtl(hf, IOCTL_ASYNC, 0x141, nullptr, 0, nullptr, nullptr, 0, nullptr);
    DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_STOPTRANSMIT, nullptr, 0, nullptr, nullptr, 0, nullptr);
    // No session belongs to this number, so the port name is traced as "-". The data still shows
    // 8025, left in the buffer by the first rate query.
    DosDevIOCtl(hf + 100, IOCTL_ASYNC, ASYNC_GETCOMMERROR, nullptr, 0, nullptr, word.data(), 2,
                nullptr);
    DosClose(hf);
    DosClose(hf);
    open("COM9", &hf);
    dos::setTraceSink(nullptr);
    // Opened with the sink detached. The expected list ends at COM9, so a line for this open would
    // fail the comparison.
    openOk("COM2");

    const std::vector<std::string> expect = {
        "open COM1 rc=0",
        "ioctl COM1 61h parm=- data=8025 rc=0",
        "ioctl COM1 41h parm=0096 data=- rc=0",
        "ioctl COM1 46h parm=00fd data=0000 rc=0",
        "ioctl COM1 46h parm=0000 data=0000 rc=0",
        "ioctl COM1 62h parm=- data=eeeeee rc=87",
        "ioctl COM1 62h parm=- data=eeeeeeee rc=1",
        "ioctl COM1 141h parm=- data=- rc=22",
        "ioctl COM1 47h parm=- data=- rc=0",
        "ioctl - 6Dh parm=- data=8025 rc=6",
        "close COM1 rc=0",
        "close - rc=6",
        "open COM9 rc=110",
    };
    EXPECT_EQ(trace.lines, expect);
}

TEST_F(DosDevices, EveryFailureTellsItsReasonBesideTheLineNeverInIt) {
    // Same wiring as in SetUp, plus an injected failure: request 62h answers 31. Other requests on
    // this port are not affected, so the rate query below fails for its own reason.
    dos::setDevice(2, bench_.makeDevice(2, {Wiring::kPeer, 1, {{0x62, 31, {}}}}));
    dos::setDevice(4, std::make_unique<RefusingDevice>(ERROR_ACCESS_DENIED, "permission denied"));
    ReasonedLines trace;
    dos::setTraceSink(&trace);
    HFILE hf = 0;
    ASSERT_EQ(open("COM2", &hf), NO_ERROR);
    std::array<std::uint8_t, 4> data = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_GETLINECTRL, nullptr, 0, nullptr, data.data(), 4,
                          nullptr),
              ERROR_GEN_FAILURE);
    EXPECT_EQ(DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_GETBAUDRATE, nullptr, 0, nullptr, data.data(), 1,
                          nullptr),
              ERROR_INVALID_PARAMETER);
    (void)DosDevIOCtl(hf, 5, ASYNC_GETLINECTRL, nullptr, 0, nullptr, nullptr, 0, nullptr);
    (void)DosDevIOCtl(hf, IOCTL_ASYNC, 0x141, nullptr, 0, nullptr, nullptr, 0, nullptr);
    (void)DosDevIOCtl(hf + 100, IOCTL_ASYNC, ASYNC_STOPTRANSMIT, nullptr, 0, nullptr, nullptr, 0,
                      nullptr);
    (void)DosClose(hf);
    (void)DosClose(hf);
    EXPECT_EQ(open("COM4", &hf), ERROR_ACCESS_DENIED);
    // COM3 and COM9 now both fail with 110. Only the reason tells a valid name without a device
    // from a name that is no port.
    dos::setDevice(3, nullptr);
    (void)open("COM3", &hf);
    (void)open("COM9", &hf);
    dos::setTraceSink(nullptr);

    // Successful lines carry no parentheses, and the reason always follows the complete line,
    // whose own text keeps the exact form tested above.
    const std::vector<std::string> expect = {
        "open COM2 rc=0",
        "ioctl COM2 62h parm=- data=eeeeeeee rc=31 (injected)",
        "ioctl COM2 61h parm=- data=ee rc=87 (data packet too short)",
        "ioctl COM2 62h parm=- data=- rc=1 (category 5, not 1)",
        "ioctl COM2 141h parm=- data=- rc=22 (no function 141h)",
        "ioctl - 47h parm=- data=- rc=6 (handle not open)",
        "close COM2 rc=0",
        "close - rc=6 (handle not open)",
        "open COM4 rc=5 (permission denied)",
        "open COM3 rc=110 (no device behind COM3)",
        "open COM9 rc=110 (not a COM name)",
    };
    EXPECT_EQ(trace.lines, expect);
}

// No sink is attached in this test, so the last result has to be kept whether or not anyone is
// tracing.
TEST_F(DosDevices, TheLastResultKeepsTheReasonTheProgramDoesNotSee) {
    dos::setDevice(2, bench_.makeDevice(2, {Wiring::kPeer, 1, {{0x62, 31, {}}}}));
    dos::setDevice(4, std::make_unique<RefusingDevice>(ERROR_ACCESS_DENIED, "permission denied"));
    HFILE hf = 0;
    EXPECT_EQ(open("COM4", &hf), ERROR_ACCESS_DENIED);
    EXPECT_EQ(serial::describe(dos::lastResult()), "5 (permission denied)");
    ASSERT_EQ(open("COM2", &hf), NO_ERROR);
    // The success must replace the refusal of COM4 left by the previous call.
    EXPECT_TRUE(dos::lastResult().ok());
    std::array<std::uint8_t, 4> data{};
    EXPECT_EQ(DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_GETLINECTRL, nullptr, 0, nullptr, data.data(), 4,
                          nullptr),
              ERROR_GEN_FAILURE);
    EXPECT_EQ(dos::lastResult().reason(), "injected");
    EXPECT_EQ(DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_GETBAUDRATE, nullptr, 0, nullptr, data.data(), 2,
                          nullptr),
              NO_ERROR);
    EXPECT_TRUE(dos::lastResult().reason().empty()) << "a success leaves no reason behind";
    EXPECT_EQ(DosDevIOCtl(hf, 2, ASYNC_GETBAUDRATE, nullptr, 0, nullptr, nullptr, 0, nullptr),
              ERROR_INVALID_FUNCTION);
    // The request is refused for its category, and this reason takes the place of the empty one
    // left by the success before it.
    EXPECT_EQ(dos::lastResult().reason(), "category 2, not 1");
    EXPECT_EQ(DosClose(hf), NO_ERROR);
    EXPECT_EQ(DosClose(hf), ERROR_INVALID_HANDLE);
    EXPECT_EQ(serial::describe(dos::lastResult()), "6 (handle not open)");
}

// Runs without the fixture, since the sink needs only a stream. The reason goes before the line
// break, and an empty reason gives the same output as a plain traceLine.
TEST(StreamTrace, WritesTheReasonBesideAFailedLineOnly) {
    std::ostringstream out;
    dos::StreamTrace trace(out);
    trace.traceWithReason("ioctl COM1 61h parm=- data=0000 rc=31", "connection refused");
    trace.traceWithReason("ioctl COM1 61h parm=- data=8025 rc=0", "");
    trace.traceLine("open COM1 rc=0");
    EXPECT_EQ(out.str(), "ioctl COM1 61h parm=- data=0000 rc=31 (connection refused)\n"
                         "ioctl COM1 61h parm=- data=8025 rc=0\n"
                         "open COM1 rc=0\n");
}

} // namespace
