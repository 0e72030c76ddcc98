// The RFC 2217 driver against the in-process server: what each function sends, what it makes
// of the answers and notifications, and how it survives a server that misbehaves.
#include "rfc2217/fake_server.h"
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace qpm::serial::rfc2217::testing {
namespace {

namespace ctl = comport::control;
using Request = std::pair<std::uint8_t, std::uint32_t>;
using Requests = std::vector<Request>;

class RemotePortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_shared<FakeServer>();
        device_ = makeDevice("127.0.0.1", server_->port(), server_, timing_);
        reopen();
    }

    void reopen() {
        OpenResult opened = device_->open();
        ASSERT_EQ(opened.rc, kOk);
        port_ = std::move(opened.port);
        server_->requests.clear();
    }

    std::uint32_t set(std::uint8_t function, const Bytes& parm) {
        return port_->ioctl(function, parm, {});
    }
    Bytes query(std::uint8_t function, std::size_t length, std::uint32_t expectRc = kOk) {
        Bytes data(length, 0xA5);
        EXPECT_EQ(port_->ioctl(function, {}, data), expectRc) << int{function};
        return data;
    }
    // What the server has been asked since the last look.
    Requests sent() {
        server_->serve();
        Requests r;
        for (const auto& m : server_->requests) {
            r.emplace_back(m.code, m.value);
        }
        server_->requests.clear();
        return r;
    }
    Bytes dcbPacket(std::uint8_t hndShake, std::uint8_t flowReplace, std::uint8_t timeouts = 0x02,
                    std::uint8_t xon = 0x11) {
        Bytes p(DcbInfo::kStorageSize, 0);
        encode(DcbInfo{6000, 6000, hndShake, flowReplace, timeouts, 0, 0, xon, 0x13}, p);
        return p;
    }

    Timing timing_{};
    std::shared_ptr<FakeServer> server_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Port> port_;
};

TEST_F(RemotePortTest, OpenNegotiatesTheOptionAndStartsWithoutFlowControl) {
    auto fresh = std::make_shared<FakeServer>();
    fresh->flow = ctl::kFlowHardware;
    auto device = makeDevice("127.0.0.1", fresh->port(), fresh, timing_);
    OpenResult opened = device->open();
    ASSERT_EQ(opened.rc, kOk);
    fresh->serve();
    ASSERT_EQ(fresh->requests.size(), 3U);
    EXPECT_EQ(fresh->requests[0].code, comport::kSetLineStateMask);
    EXPECT_EQ(fresh->requests[1].code, comport::kSetModemStateMask);
    EXPECT_EQ(fresh->requests[1].value, 0xFFU);
    EXPECT_EQ(fresh->flow, ctl::kFlowNone);
}

// Each function's messages to the server, its return code and its answer.
TEST_F(RemotePortTest, FunctionsMapOntoTheOption) {
    struct Case {
        const char* what;
        std::uint8_t function;
        Bytes parm;
        std::size_t dataLength;
        std::uint32_t rc;
        Requests requests;
        Bytes data;
    };
    const std::vector<Case> cases = {
        {"41h", 0x41, {0x00, 0x4B}, 0, kOk, {{1, 19200}}, {}},
        {"41h of 0 would be a query", 0x41, {0x00, 0x00}, 0, kInvalidParameter, {}, {}},
        {"61h", 0x61, {}, 2, kOk, {{1, 0}}, {0x00, 0x4B}},
        {"43h", 0x43, {0x80, 0x25, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0}, 0, kOk, {{1, 9600}}, {}},
        {"43h fraction", 0x43, {0x80, 0x25, 1, 0}, 0, kInvalidParameter, {}, {}},
        {"43h fraction above 255", 0x43, {0x80, 0x25, 0, 1}, 0, kInvalidParameter, {}, {}},
        {"63h", 0x63, {}, 12, kOk, {{1, 0}}, {0x80, 0x25, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
        {"42h 7E2",
         0x42,
         {7, 2, 2, 0},
         0,
         kOk,
         {{4, 0}, {3, 0}, {2, 0}, {4, 2}, {3, 3}, {2, 7}},
         {}},
        {"62h", 0x62, {}, 4, kOk, {{2, 0}, {3, 0}, {4, 0}}, {7, 2, 2, 0}},
        {"42h 1.5 with 5 bits",
         0x42,
         {5, 0, 1},
         0,
         kOk,
         {{4, 0}, {3, 0}, {2, 0}, {4, 2}, {3, 1}, {2, 5}},
         {}},
        {"42h 2 stop with 5 bits", 0x42, {5, 0, 2, 0}, 0, kInvalidParameter, {}, {}},
        {"42h 1.5 with 8 bits", 0x42, {8, 0, 1, 0}, 0, kInvalidParameter, {}, {}},
        {"42h parity 5", 0x42, {8, 5, 0, 0}, 0, kInvalidParameter, {}, {}},
        {"4Bh", 0x4B, {}, 1, kOk, {{5, ctl::kBreakOn}}, {0x00}},
        {"64h while break", 0x64, {}, 1, kOk, {}, {com_status::kTxWaitBreak}},
        {"62h shows break", 0x62, {}, 4, kOk, {{2, 0}, {3, 0}, {4, 0}}, {5, 0, 1, 1}},
        {"45h", 0x45, {}, 2, kOk, {{5, ctl::kBreakOff}}, {0x00, 0x00}},
        {"46h drop DTR", 0x46, {0x00, 0xFE}, 2, kOk, {{5, ctl::kDtrOff}}, {0x00, 0x00}},
        {"46h again changes nothing", 0x46, {0x00, 0xFE}, 2, kOk, {}, {0x00, 0x00}},
        {"66h", 0x66, {}, 1, kOk, {}, {0x02}},
        {"46h raise and drop", 0x46, {0x01, 0xFE}, 2, kInvalidParameter, {}, {0xA5, 0xA5}},
        {"47h", 0x47, {}, 0, kOk, {{8, 0}, {1, 0}}, {}},
        {"64h after 47h", 0x64, {}, 1, kOk, {}, {com_status::kTxWaitXoffReceived}},
        {"48h", 0x48, {}, 0, kOk, {{9, 0}, {1, 0}}, {}},
        {"65h", 0x65, {}, 1, kOk, {}, {0x00}},
        {"69h", 0x69, {}, 4, kOk, {}, {0, 0, 0x00, 0x04}},
        {"74h", 0x74, {}, 8, kOk, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"54h enabling",
         0x54,
         {enhanced::kEnabled, 0, 0, 0, 0, 0, 0, 0},
         0,
         kInvalidParameter,
         {},
         {}},
        {"54h leaving off", 0x54, {enhanced::kSupported, 0, 0, 0, 0, 0, 0, 0}, 0, kOk, {}, {}},
        {"unknown function", 0x99, {}, 4, kBadCommand, {}, {0xA5, 0xA5, 0xA5, 0xA5}},
        {"short parameter", 0x41, {0x80}, 0, kInvalidParameter, {}, {}},
    };
    for (const Case& c : cases) {
        Bytes data(c.dataLength, 0xA5);
        EXPECT_EQ(port_->ioctl(c.function, c.parm, data), c.rc) << c.what;
        EXPECT_EQ(sent(), c.requests) << c.what;
        if (c.dataLength > 0) {
            EXPECT_EQ(data, c.data) << c.what;
        }
    }
}

TEST_F(RemotePortTest, TransmitImmediateSendsTheByteEscapedInTheStream) {
    for (const std::uint8_t b : {0x41, 0xFF, 0x00}) {
        ASSERT_EQ(set(fn::kTransmitImmediate, {b, 0x01, 0, 0}), kOk);
    }
    server_->serve();
    EXPECT_EQ(server_->data, (Bytes{0x41, 0xFF, 0x00}));
    EXPECT_EQ(query(fn::kGetComEvent, 2)[0] & com_event::kLastCharSent, com_event::kLastCharSent);
}

// Flow control travels as SET-CONTROL 1, 2 or 3 only, sent only when it changes; hardware flow
// control couples its halves; what only the option's other values could carry is refused before
// anything is sent. Each case starts where the one before it left the port.
TEST_F(RemotePortTest, DcbFlowControlMapsOntoTheOptionsValues) {
    struct Case {
        const char* what;
        std::uint8_t hndShake, flowReplace;
        std::uint32_t rc;
        Requests requests;
        std::uint8_t readHndShake, readFlowReplace;
    };
    const std::vector<Case> cases = {
        {"as reported: nothing to send", 0x01, 0x40, kOk, {}, 0x01, 0x40},
        {"XON/XOFF both ways", 0x01, 0x43, kOk, {{5, ctl::kFlowXonXoff}}, 0x01, 0x43},
        {"XON/XOFF out only", 0x01, 0x41, kInvalidParameter, {}, 0x01, 0x43},
        {"XON/XOFF in only", 0x01, 0x42, kInvalidParameter, {}, 0x01, 0x43},
        {"CTS alone: hardware, by way of none",
         0x09,
         0x40,
         kOk,
         {{5, ctl::kFlowNone}, {5, ctl::kFlowHardware}},
         0x09,
         0x80},
        {"the same again: nothing to send", 0x09, 0x80, kOk, {}, 0x09, 0x80},
        {"CTS off: off, RTS left raised", 0x01, 0x80, kOk, {{5, ctl::kFlowNone}}, 0x01, 0x40},
        {"RTS handshake alone: hardware", 0x01, 0x80, kOk, {{5, ctl::kFlowHardware}}, 0x09, 0x80},
        {"RTS mode off: off, RTS dropped",
         0x09,
         0x00,
         kOk,
         {{5, ctl::kFlowNone}, {5, ctl::kRtsOff}},
         0x01,
         0x00},
        {"hardware and XON/XOFF", 0x09, 0x43, kInvalidParameter, {}, 0x01, 0x00},
        {"DSR output handshake", 0x11, 0x40, kInvalidParameter, {}, 0x01, 0x00},
        {"DCD output handshake", 0x21, 0x40, kInvalidParameter, {}, 0x01, 0x00},
        {"DTR input handshake", 0x02, 0x40, kInvalidParameter, {}, 0x01, 0x00},
        {"DTR mode off, RTS mode on",
         0x00,
         0x40,
         kOk,
         {{5, ctl::kDtrOff}, {5, ctl::kRtsOn}},
         0x00,
         0x40},
        {"two output handshakes", 0x18, 0x40, kInvalidParameter, {}, 0x00, 0x40},
        {"RTS toggling", 0x00, 0xC0, kInvalidParameter, {}, 0x00, 0x40},
        {"DSR input sensitivity", 0x40, 0x40, kInvalidParameter, {}, 0x00, 0x40},
        {"error replacement", 0x00, 0x44, kInvalidParameter, {}, 0x00, 0x40},
        {"null stripping", 0x00, 0x48, kInvalidParameter, {}, 0x00, 0x40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set(fn::kSetDcbInfo, dcbPacket(c.hndShake, c.flowReplace)), c.rc) << c.what;
        EXPECT_EQ(sent(), c.requests) << c.what;
        const Bytes dcb = query(fn::kGetDcbInfo, 11);
        EXPECT_EQ(dcb[4], c.readHndShake) << c.what;
        EXPECT_EQ(dcb[5], c.readFlowReplace) << c.what;
    }
    EXPECT_EQ(server_->flow, ctl::kFlowNone);
    EXPECT_FALSE(server_->dtr);
    EXPECT_TRUE(server_->rts);
}

// The program reads the block, edits one half in one dialog and sends it twice: the pair asks
// for one thing, judged against what was read, not against what the first of the two did.
TEST_F(RemotePortTest, HardwareFlowControlFromEitherDialogAsTheProgramSendsIt) {
    struct Step {
        const char* what;
        std::uint8_t hndShake, flowReplace; // the block read, with one half edited
        std::uint8_t flow;                  // the server's flow control afterwards
        std::uint8_t readHndShake, readFlowReplace;
    };
    for (const Step& step : {
             Step{"CTS dialog on", 0x09, 0x40, ctl::kFlowHardware, 0x09, 0x80},
             Step{"CTS dialog off", 0x01, 0x80, ctl::kFlowNone, 0x01, 0x40},
             Step{"RTS dialog on", 0x01, 0x80, ctl::kFlowHardware, 0x09, 0x80},
             Step{"RTS dialog: RTS on", 0x09, 0x40, ctl::kFlowNone, 0x01, 0x40},
         }) {
        SCOPED_TRACE(step.what);
        query(fn::kGetDcbInfo, 11);
        EXPECT_EQ(set(fn::kSetDcbInfo, dcbPacket(step.hndShake, step.flowReplace)), kOk);
        EXPECT_EQ(set(fn::kSetDcbInfo, dcbPacket(step.hndShake, step.flowReplace)), kOk);
        EXPECT_EQ(server_->flow, step.flow);
        const Bytes dcb = query(fn::kGetDcbInfo, 11);
        EXPECT_EQ(dcb[4], step.readHndShake);
        EXPECT_EQ(dcb[5], step.readFlowReplace);
        sent();
    }
    EXPECT_TRUE(server_->rts);
}

TEST_F(RemotePortTest, DcbRefusesWhatTheOptionCannotCarry) {
    // Hardware buffering, a trigger level, no read timeout mode.
    for (const std::uint8_t timeouts : {0x12, 0x42, 0x82, 0x00}) {
        EXPECT_EQ(set(fn::kSetDcbInfo, dcbPacket(0x01, 0x40, timeouts)), kInvalidParameter)
            << int{timeouts};
    }
    // Other XON/XOFF characters are kept while no XON/XOFF flow control uses them.
    EXPECT_EQ(set(fn::kSetDcbInfo, dcbPacket(0x01, 0x40, 0x02, 0x21)), kOk);
    EXPECT_EQ(set(fn::kSetDcbInfo, dcbPacket(0x01, 0x43, 0x02, 0x21)), kInvalidParameter);
    EXPECT_EQ(query(fn::kGetDcbInfo, 11)[9], 0x21);
    EXPECT_EQ(query(fn::kGetDcbInfo, 11)[5], 0x40);
    EXPECT_EQ(sent(), Requests{});
}

TEST_F(RemotePortTest, ARefusedSettingIsReportedAndTakesBackWhatTheRequestChanged) {
    server_->refusedParities = {comport::parity::kMark};
    EXPECT_EQ(set(fn::kSetLineCtrl, {7, parity::kMark, stop_bits::kTwo, 0}), kInvalidParameter);
    EXPECT_EQ(server_->stopSize, comport::stop_size::kOne);
    EXPECT_EQ(server_->dataSize, 8U);

    server_->refusedRates = {2000};
    EXPECT_EQ(set(fn::kSetBitRate, {0xD0, 0x07}), kInvalidParameter);
    EXPECT_EQ(query(fn::kGetBitRate, 2), (Bytes{0x80, 0x25}));

    // DTR goes off, hardware flow control is kept off: DTR is raised again.
    server_->refusedControls = {ctl::kFlowHardware};
    EXPECT_EQ(set(fn::kSetDcbInfo, dcbPacket(0x08, 0x40)), kInvalidParameter);
    EXPECT_EQ(server_->flow, ctl::kFlowNone);
    EXPECT_TRUE(server_->dtr);
    EXPECT_EQ(query(fn::kGetDcbInfo, 11)[4], 0x01);
}

// One round trip for everything a call changes, and the undo of a refusal in one more.
TEST_F(RemotePortTest, ACallSendsAllItsChangesBeforeItWaits) {
    const std::size_t before = server_->roundTrips();
    ASSERT_EQ(set(fn::kSetLineCtrl, {8, parity::kEven, stop_bits::kTwo, 0}), kOk);
    ASSERT_EQ(set(fn::kSetModemCtrl, {0x00, 0xFC}), kOk);
    ASSERT_EQ(set(fn::kSetDcbInfo, dcbPacket(0x08, 0x00)), kOk); // DTR and RTS off, hardware
    EXPECT_EQ(query(fn::kGetLineCtrl, 4), (Bytes{8, parity::kEven, stop_bits::kTwo, 0}));
    EXPECT_EQ(server_->roundTrips() - before, 4U);
}

// A server that keeps a value on the undo leaves the port changed: that is a failure, 31, never
// the 87 of a refusal that changed nothing.
TEST_F(RemotePortTest, AnUndoTheServerDoesNotTakeIsAFailure) {
    server_->refusedDataSizes = {5};
    server_->keepsParity = true;
    EXPECT_EQ(set(fn::kSetLineCtrl, {5, parity::kEven, stop_bits::kOne, 0}), kDeviceFailure);
    EXPECT_EQ(server_->parity, comport::parity::kEven);
    // Only the one request failed: the session goes on and reports the port as it is.
    EXPECT_EQ(query(fn::kGetLineCtrl, 4), (Bytes{8, parity::kEven, stop_bits::kOne, 0}));

    // An undo that is not answered at all.
    reopen();
    server_->keepsParity = false;
    server_->parity = comport::parity::kNone;
    server_->silentControls = {ctl::kDtrOn};
    server_->refusedControls = {ctl::kRtsOff};
    EXPECT_EQ(set(fn::kSetModemCtrl, {0x00, 0xFC}), kDeviceFailure);
    EXPECT_FALSE(server_->dtr);
    server_->silentControls.clear();
    EXPECT_EQ(query(fn::kGetBitRate, 2), (Bytes{0x80, 0x25}));
}

TEST_F(RemotePortTest, RatesAboveTheSixteenBitFieldShowAsItsHighest) {
    server_->rate = 115200;
    EXPECT_EQ(query(fn::kGetBitRate, 2), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(query(fn::kExtGetBitRate, 12),
              (Bytes{0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
}

TEST_F(RemotePortTest, NotificationsFeedModemInputErrorAndEventWords) {
    namespace ms = comport::modem_state;
    server_->notifyModemState(ms::kDcd | ms::kDsr | ms::kCts | ms::kCtsDelta);
    EXPECT_EQ(query(fn::kGetModemInput, 1), (Bytes{0xB0}));
    // A server that leaves out the delta bits: the change of the lines still counts.
    server_->notifyModemState(ms::kCts | ms::kRi);
    EXPECT_EQ(query(fn::kGetModemInput, 1), (Bytes{0x50}));
    server_->notifyModemState(ms::kCts);
    const auto events = decode<ComEvent>(query(fn::kGetComEvent, 2))->usComEvent;
    EXPECT_EQ(events, com_event::kCtsChanged | com_event::kDsrChanged | com_event::kDcdChanged |
                          com_event::kRingTrailingEdge);

    namespace ls = comport::line_state;
    server_->notifyLineState(ls::kOverrun | ls::kParity | ls::kBreak);
    EXPECT_EQ(decode<ComError>(query(fn::kGetComError, 2))->usComError,
              com_error::kRxHardwareOverrun | com_error::kParity);
    EXPECT_EQ(decode<ComEvent>(query(fn::kGetComEvent, 2))->usComEvent,
              com_event::kLineError | com_event::kBreak);
    // Both words clear when read.
    EXPECT_EQ(query(fn::kGetComError, 2), (Bytes{0, 0}));
    EXPECT_EQ(query(fn::kGetComEvent, 2), (Bytes{0, 0}));
}

TEST_F(RemotePortTest, ReceiveQueueIsBoundedAndReportsItsOverrun) {
    server_->sendData({0x10, 0xFF, 0x20});
    EXPECT_EQ(query(fn::kGetInQueue, 4), (Bytes{3, 0, 0x00, 0x04}));
    EXPECT_EQ(decode<ComEvent>(query(fn::kGetComEvent, 2))->usComEvent, com_event::kCharReceived);
    EXPECT_EQ(query(fn::kGetComError, 2), (Bytes{0, 0}));

    server_->sendData(Bytes(3000, 0x55));
    EXPECT_EQ(query(fn::kGetInQueue, 4), (Bytes{0x00, 0x04, 0x00, 0x04}));
    EXPECT_EQ(decode<ComError>(query(fn::kGetComError, 2))->usComError, com_error::kRxQueueOverrun);
}

TEST_F(RemotePortTest, BreakAnswersTheErrorWordWithoutClearingIt) {
    server_->notifyLineState(comport::line_state::kFraming);
    EXPECT_EQ(query(fn::kSetBreakOn, 1), (Bytes{com_error::kFraming}));
    EXPECT_EQ(query(fn::kSetBreakOff, 2), (Bytes{com_error::kFraming, 0}));
    EXPECT_EQ(query(fn::kGetComError, 2), (Bytes{com_error::kFraming, 0}));
}

// A server that breaks the connection or the stream: that request gets 31, so does every later
// one of the session, and the next open connects afresh.
TEST_F(RemotePortTest, AServerThatBreaksTheStreamEndsTheSessionAndTheNextOpenStartsAfresh) {
    using F = FakeServer::Fault;
    for (const F fault : {F::kCloseMidAnswer, F::kGarbage, F::kBadLength, F::kOverlong}) {
        const int connections = server_->connections;
        server_->fault = fault;
        EXPECT_EQ(query(fn::kGetBitRate, 2, kDeviceFailure), (Bytes{0xA5, 0xA5}))
            << static_cast<int>(fault);
        EXPECT_EQ(query(fn::kGetComStatus, 1, kDeviceFailure), (Bytes{0xA5}));
        EXPECT_EQ(port_->close(), kOk);

        server_->fault = F::kNone;
        reopen();
        EXPECT_EQ(server_->connections, connections + 1);
        EXPECT_EQ(query(fn::kGetBitRate, 2), (Bytes{0x80, 0x25})) << static_cast<int>(fault);
    }
}

// A server that only fails one request, on a sound connection: that request gets 31 within its
// time, and the session goes on; an answer that comes late is never taken for a later
// request's. The time runs on the server's clock, not the wall's.
TEST_F(RemotePortTest, ARequestTheServerFailsLeavesTheSessionGoingOn) {
    struct Case {
        const char* what;
        void (*arrange)(FakeServer&);
        std::uint8_t function;
        Bytes parm;
        bool timesOut;
    };
    const Case cases[] = {
        {"never answers break on",
         [](FakeServer& s) { s.silentControls = {ctl::kBreakOn}; },
         fn::kSetBreakOn,
         {},
         true},
        {"answers one query late",
         [](FakeServer& s) { s.lateBy = Millis(1500); },
         fn::kGetBitRate,
         {},
         true},
        {"answers one request for another setting",
         [](FakeServer& s) { s.fault = FakeServer::Fault::kWrongOnce; },
         fn::kSetBitRate,
         {0x60, 0x09},
         false},
        {"is mute for one request, then answers again",
         [](FakeServer& s) { s.fault = FakeServer::Fault::kMute; },
         fn::kGetLineCtrl,
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        const int connections = server_->connections;
        c.arrange(*server_);
        const Millis before = server_->now();
        Bytes data(4, 0xA5);
        EXPECT_EQ(port_->ioctl(c.function, c.parm, data), kDeviceFailure);
        EXPECT_EQ(data, Bytes(4, 0xA5));
        const Millis took = server_->now() - before;
        // On the loopback the round trip is nothing: the least answer time.
        if (c.timesOut) {
            EXPECT_EQ(took, timing_.answerLeast);
        } else {
            EXPECT_LT(took, timing_.answerLeast);
        }
        // The server is well again and its port has moved on: the next answers are its own.
        server_->fault = FakeServer::Fault::kNone;
        server_->silentControls.clear();
        server_->rate = 2400;
        EXPECT_EQ(query(fn::kGetBitRate, 2), (Bytes{0x60, 0x09}));
        EXPECT_EQ(query(fn::kGetComStatus, 1), (Bytes{0x00}));
        EXPECT_EQ(set(fn::kSetBitRate, {0x00, 0x4B}), kOk);
        EXPECT_EQ(query(fn::kGetBitRate, 2), (Bytes{0x00, 0x4B}));
        EXPECT_EQ(query(fn::kSetBreakOn, 2), (Bytes{0x00, 0x00}));
        EXPECT_EQ(query(fn::kSetBreakOff, 2), (Bytes{0x00, 0x00}));
        EXPECT_EQ(server_->connections, connections);
        server_->rate = 9600;
    }
}

// A server that answers no request at all any more: the fence goes unanswered, and the session
// ends at the next request that needs the server.
TEST_F(RemotePortTest, AServerThatAnswersNothingAnyMoreEndsTheSession) {
    server_->fault = FakeServer::Fault::kMute;
    EXPECT_EQ(query(fn::kGetBitRate, 2, kDeviceFailure), (Bytes{0xA5, 0xA5}));
    const Millis before = server_->now();
    EXPECT_EQ(query(fn::kGetBitRate, 2, kDeviceFailure), (Bytes{0xA5, 0xA5}));
    EXPECT_EQ(server_->now() - before, timing_.answerLeast);
    EXPECT_EQ(query(fn::kGetComStatus, 1, kDeviceFailure), (Bytes{0xA5}));
    EXPECT_EQ(port_->close(), kOk);
}

// The round trip the open measures sets the first request's answer time; answered requests
// keep measuring it. A silent request shows the wait: on the server's clock, each answer comes
// `latency` after its request.
TEST_F(RemotePortTest, ARequestWaitsForItsAnswerAsLongAsTheLinkNeeds) {
    struct Case {
        int latency;
        int firstWait; // after the open alone: latency + 4 x latency/2 + 200, within 1 s..2 s
        int laterWait; // after 30 answered requests: the deviation has gone
    };
    for (const Case c : {Case{0, 1000, 1000}, Case{300, 1100, 1000}, Case{600, 2000, 1000},
                         Case{900, 2000, 1100}}) {
        SCOPED_TRACE(c.latency);
        auto server = std::make_shared<FakeServer>();
        server->latency = Millis(c.latency);
        auto device = makeDevice("127.0.0.1", server->port(), server, timing_);
        OpenResult opened = device->open();
        ASSERT_EQ(opened.rc, kOk);
        const auto silentBreak = [&] {
            server->silentControls = {ctl::kBreakOn};
            const Millis before = server->now();
            Bytes data(2, 0xA5);
            EXPECT_EQ(opened.port->ioctl(fn::kSetBreakOn, {}, data), kDeviceFailure);
            server->silentControls.clear();
            return (server->now() - before).count();
        };
        EXPECT_EQ(silentBreak(), c.firstWait);
        for (int i = 0; i < 30; ++i) {
            const Millis before = server->now();
            Bytes rate(2, 0);
            ASSERT_EQ(opened.port->ioctl(fn::kGetBitRate, {}, rate), kOk);
            EXPECT_EQ(rate, (Bytes{0x80, 0x25}));
            // The first after the failure also waits for the fence, answered behind the late
            // break answer.
            EXPECT_EQ((server->now() - before).count(), i == 0 ? 2 * c.latency : c.latency);
        }
        EXPECT_EQ(silentBreak(), c.laterWait);
        EXPECT_EQ(server->connections, 1);
    }
}

// The open asks for no flow control; a server that keeps its own says so in its answer, and the
// port is then as the server says: 73h reports it, and writing that block back changes nothing.
TEST_F(RemotePortTest, OpenTakesTheFlowControlTheServerKeeps) {
    struct Case {
        std::uint32_t kept;
        std::uint8_t hndShake; // 73h's fbCtlHndShake and fbFlowReplace
        std::uint8_t flowReplace;
    };
    for (const Case c : {Case{ctl::kFlowNone, 0x01, 0x40}, Case{ctl::kFlowXonXoff, 0x01, 0x43},
                         Case{ctl::kFlowHardware, 0x09, 0x80}}) {
        SCOPED_TRACE(c.kept);
        auto server = std::make_shared<FakeServer>();
        server->flow = c.kept;
        server->refusedControls = {ctl::kFlowNone};
        auto device = makeDevice("127.0.0.1", server->port(), server, timing_);
        OpenResult opened = device->open();
        ASSERT_EQ(opened.rc, kOk);
        Bytes dcb(11, 0xA5);
        ASSERT_EQ(opened.port->ioctl(fn::kGetDcbInfo, {}, dcb), kOk);
        EXPECT_EQ(dcb[4], c.hndShake);
        EXPECT_EQ(dcb[5], c.flowReplace);
        server->serve();
        server->requests.clear();
        EXPECT_EQ(opened.port->ioctl(fn::kSetDcbInfo, dcb, {}), kOk);
        server->serve();
        EXPECT_TRUE(server->requests.empty());
        EXPECT_EQ(server->flow, c.kept);
        // And from there the flow control goes where it is asked.
        server->refusedControls.clear();
        EXPECT_EQ(opened.port->ioctl(fn::kSetDcbInfo, dcbPacket(0x01, 0x40), {}), kOk);
        EXPECT_EQ(server->flow, ctl::kFlowNone);
    }
    // An answer that is no outbound flow setting (inbound "none") leaves the port unknown.
    auto server = std::make_shared<FakeServer>();
    server->flow = ctl::kInboundNone;
    server->refusedControls = {ctl::kFlowNone};
    EXPECT_EQ(makeDevice("127.0.0.1", server->port(), server, timing_)->open().rc, kDeviceFailure);
}

// A server that sends every answer twice, the copy landing among the next request's answers:
// the copies are dropped, and every function works as on a sound server, each request issued
// twice as the program issues it.
TEST_F(RemotePortTest, AServerThatSendsEveryAnswerTwiceLeavesTheSessionUsable) {
    auto server = std::make_shared<FakeServer>();
    server->repeatsAnswers = true;
    auto device = makeDevice("127.0.0.1", server->port(), server, timing_);
    OpenResult opened = device->open();
    ASSERT_EQ(opened.rc, kOk);
    struct Step {
        const char* what;
        std::uint8_t function;
        Bytes parm;
        std::size_t dataLength;
        Bytes data;
    };
    const Step steps[] = {
        {"61h", 0x61, {}, 2, {0x80, 0x25}},
        {"62h", 0x62, {}, 4, {8, 0, 0, 0}},
        {"41h", 0x41, {0x00, 0x4B}, 0, {}},
        {"61h after 41h", 0x61, {}, 2, {0x00, 0x4B}},
        {"62h after 41h", 0x62, {}, 4, {8, 0, 0, 0}},
        {"42h 7E2", 0x42, {7, 2, 2, 0}, 0, {}},
        {"62h after 42h", 0x62, {}, 4, {7, 2, 2, 0}},
        {"42h 8N1", 0x42, {8, 0, 0, 0}, 0, {}},
        {"4Bh", 0x4B, {}, 2, {0, 0}},
        {"45h", 0x45, {}, 2, {0, 0}},
        {"46h drop DTR and RTS", 0x46, {0x00, 0xFC}, 2, {0, 0}},
        {"66h", 0x66, {}, 1, {0x00}},
        {"46h raise them", 0x46, {0x03, 0xFF}, 2, {0, 0}},
        {"47h", 0x47, {}, 0, {}},
        {"48h", 0x48, {}, 0, {}},
        {"53h hardware", 0x53, dcbPacket(0x09, 0x80), 0, {}},
        {"53h XON/XOFF", 0x53, dcbPacket(0x01, 0x43), 0, {}},
        {"53h none", 0x53, dcbPacket(0x01, 0x40), 0, {}},
        {"63h", 0x63, {}, 12, {0x00, 0x4B, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
    };
    for (const Step& step : steps) {
        for (int issue = 1; issue <= 2; ++issue) {
            SCOPED_TRACE(std::string(step.what) + " issue " + std::to_string(issue));
            Bytes data(step.dataLength, 0xA5);
            EXPECT_EQ(opened.port->ioctl(step.function, step.parm, data), kOk);
            EXPECT_EQ(data, step.data);
        }
    }
    EXPECT_EQ(server->rate, 19200U);
    EXPECT_EQ(server->flow, ctl::kFlowNone);
    EXPECT_EQ(server->connections, 1);
}

// ser2net answers suspend and resume, which the option leaves unanswered, with its flow control:
// an answer more than the requests of its kind, the same as the open's, and yet no copy. Taken
// for one, the next query's answer would be dropped as a copy of the one before.
TEST_F(RemotePortTest, AnAnswerToSuspendIsNotTakenForACopy) {
    server_->answersSuspendWithFlow = true;
    for (const std::uint8_t function : {fn::kStopTransmit, fn::kStartTransmit}) {
        EXPECT_EQ(set(function, {}), kOk);
        EXPECT_EQ(set(function, {}), kOk);
    }
    for (int issue = 0; issue < 2; ++issue) {
        EXPECT_EQ(query(fn::kGetBitRate, 2), (Bytes{0x80, 0x25}));
    }
    EXPECT_EQ(query(fn::kGetLineCtrl, 4), (Bytes{8, 0, 0, 0}));
    EXPECT_EQ(server_->connections, 1);
}

TEST_F(RemotePortTest, OpenFailsWhenTheServerIsSilentRefusesTheOptionOrIsGone) {
    using F = FakeServer::Fault;
    for (const F fault : {F::kSilent, F::kRefuseComPort, F::kMute}) {
        server_->fault = fault;
        const Millis before = server_->now();
        const OpenResult opened = device_->open();
        EXPECT_EQ(opened.rc, kDeviceFailure) << static_cast<int>(fault);
        EXPECT_EQ(opened.port, nullptr);
        EXPECT_LE(server_->now() - before, timing_.connect);
    }
    const std::uint16_t gone = server_->port();
    server_.reset();
    port_.reset();
    device_ = makeDevice("127.0.0.1", gone);
    EXPECT_EQ(device_->open().rc, kDeviceFailure);
}

} // namespace
} // namespace qpm::serial::rfc2217::testing
