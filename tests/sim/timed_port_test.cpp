// Simulated ports that keep time, in virtual time: the line's pace at each rate and framing,
// queues draining and filling at it, overrun, CTS and XON/XOFF holding the transmitter, a break,
// and a far end at other settings receiving damaged characters.
#include "serial/packets.h"
#include "serial/sim/sim.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace qpm::serial;
using sim::Options;
using Bytes = std::vector<std::uint8_t>;
using Wiring = Options::Wiring;

// COM1 and COM2 on a null-modem cable, COM3 with a loopback plug; all timed, on a clock the test
// moves by hand.
class TimedRig {
  public:
    // The clock reads now_ through the captured pointer, so the rig must stay at the address where
    // it was built.
    TimedRig() : bench_([this] { return now_; }) {
        const std::array<Options, 3> options{Options{Wiring::kPeer, 2, {}, true},
                                             Options{Wiring::kPeer, 1, {}, true},
                                             Options{Wiring::kLoop, 0, {}, true}};
        for (int n = 1; n <= 3; ++n) {
            // Port numbers start at 1 and the options at 0, hence n - 1; devices_ and ports_ are
            // indexed by port number and leave slot 0 empty.
            devices_[n] = bench_.makeDevice(n, options[static_cast<std::size_t>(n - 1)]);
            OpenResult r = devices_[n]->open();
            EXPECT_EQ(r.rc, kOk);
            ports_[n] = std::move(r.port);
        }
    }

    // Moves the clock without calling a port; the effect shows when the bench next reads the time.
    // Rounding to the nearest nanosecond keeps repeated fractional waits from drifting: 100
    // characters at 9600 8N1 are 104166666.7 ns and become 104166667.
    void wait(double seconds) { now_ += static_cast<std::int64_t>(std::llround(seconds * 1e9)); }

    // Encodes into a 16-byte scratch packet but passes T::kSize bytes of it, so the port sees a
    // packet of the exact length. A packet type larger than 16 bytes would not fit.
    template <class T> std::uint32_t set(int n, std::uint8_t function, const T& value) {
        std::array<std::uint8_t, 16> parm{};
        encode(value, parm);
        return ports_[n]->ioctl(function, std::span(parm).first(T::kSize), {});
    }
    std::uint32_t tell(int n, std::uint8_t function) { return ports_[n]->ioctl(function, {}, {}); }
    // A failed call is recorded without stopping, and the zero-filled packet is then decoded, so
    // later checks may see zeros as a consequence of the first failure.
    template <class T> T query(int n, std::uint8_t function) {
        std::array<std::uint8_t, 16> data{};
        EXPECT_EQ(ports_[n]->ioctl(function, {}, std::span(data).first(T::kSize)), kOk);
        return *decode<T>(data);
    }
    // ASSERT returns from this helper alone; the calling test is marked failed but carries on.
    void setRate(int n, std::uint16_t rate) {
        ASSERT_EQ(set(n, fn::kSetBitRate, BitRate{rate}), kOk);
    }
    void setLine(int n, std::uint8_t data, std::uint8_t parity, std::uint8_t stop) {
        ASSERT_EQ(set(n, fn::kSetLineCtrl, LineSettings{data, parity, stop}), kOk);
    }
    // Reads the current block, changes it and writes it back, so the timeouts and replacement
    // characters survive. flowClear is removed before flowSet is added, which lets a field of
    // several bits be replaced: without clearing the RTS mode bits first, the old mode would be
    // mixed with the new one. Handshake bits can be added here but not removed.
    void changeDcb(int n, std::uint8_t hsSet, std::uint8_t flowSet, std::uint8_t flowClear = 0) {
        DcbInfo dcb = query<DcbInfo>(n, fn::kGetDcbInfo);
        dcb.fbCtlHndShake |= hsSet;
        dcb.fbFlowReplace = static_cast<std::uint8_t>((dcb.fbFlowReplace & ~flowClear) | flowSet);
        ASSERT_EQ(set(n, fn::kSetDcbInfo, dcb), kOk);
    }
    std::size_t write(int n, const Bytes& bytes) {
        std::size_t written = 0;
        EXPECT_EQ(ports_[n]->write(bytes, written), kOk);
        return written;
    }
    // The buffer is larger than the 1024 bytes the receive queue holds, so one call can empty the
    // queue; the result is then cut to what arrived.
    Bytes read(int n) {
        Bytes got(4096);
        std::size_t count = 0;
        EXPECT_EQ(ports_[n]->read(got, count), kOk);
        got.resize(count);
        return got;
    }
    std::uint16_t inQueue(int n) { return query<RxQueue>(n, fn::kGetInQueue).cch; }
    std::uint16_t outQueue(int n) { return query<RxQueue>(n, fn::kGetOutQueue).cch; }
    std::uint16_t comError(int n) { return query<ComError>(n, fn::kGetComError).usComError; }
    std::uint16_t comEvent(int n) { return query<ComEvent>(n, fn::kGetComEvent).usComEvent; }
    std::uint8_t comStatus(int n) { return query<ComStatus>(n, fn::kGetComStatus).fbComStatus; }

  private:
    // Declaration order matters: the clock value must exist before the bench that reads it, and
    // destruction in reverse order releases ports, then devices, then the bench.
    std::int64_t now_ = 1'000'000'000;
    sim::Bench bench_;
    std::array<std::unique_ptr<Device>, 4> devices_;
    std::array<std::unique_ptr<Port>, 4> ports_;
};

// `from` continues an earlier pattern: counting(a) followed by counting(b, a) equals counting(a +
// b), so the tests can send in pieces and compare the whole. The period of 251 does not divide the
// queue size, so a lost block of 1024 shows: byte 1024 is 20, not 0.
Bytes counting(std::size_t n, std::size_t from = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>((from + i) % 251); // no XON or XOFF among the first 17
    }
    return b;
}

// bitsPerChar counts the start bit, data bits, parity bit if there is one, and stop bits: 7E2 is 1
// + 7 + 1 + 2 = 11, and 5 data bits with 1.5 stop bits give 7.5.
struct PaceCase {
    std::string name;
    std::uint16_t rate;
    std::uint8_t dataBits, parity, stopBits;
    double bitsPerChar;
};
// GoogleTest calls this to print a parameter by name in its messages instead of dumping its bytes.
void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.name;
}

class TimedPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(TimedPace, TheQueuesDrainAndFillAtTheLinesPace) {
    const PaceCase& c = GetParam();
    TimedRig rig;
    rig.setRate(3, c.rate);
    rig.setLine(3, c.dataBits, c.parity, c.stopBits);
    const double charSeconds = c.bitsPerChar / c.rate;
    ASSERT_EQ(rig.write(3, counting(1024)), 1024U);
    for (const int chars : {100, 200, 400}) {
        rig.wait(100 * charSeconds); // a hundred characters' time at each step
        // A reading may fall right on the edge between two characters, so one character either way
        // is accepted.
        const int received = rig.inQueue(3);
        EXPECT_NEAR(received, chars, 1) << "after " << chars << " character times";
        // The character being sent has left the transmit queue but has not yet arrived: after 100
        // character times about 100 are received, one is on the line and 923 remain.
        EXPECT_NEAR(rig.outQueue(3), 1024 - chars - 1, 1) << "one is on the line";
        // The list jumps from 200 to 400, so this extra wait brings the time to 300 before the
        // next step adds its hundred.
        if (chars == 200) {
            rig.wait(100 * charSeconds);
        }
    }
    const Bytes got = rig.read(3);
    // Data bits above the framing's width are not carried: with 7 data bits the mask is 0x7F and a
    // sent 0x80 arrives as 0.
    const auto mask = static_cast<std::uint8_t>((1U << c.dataBits) - 1U);
    const Bytes sent = counting(got.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], sent[i] & mask) << "byte " << i;
    }
    EXPECT_EQ(rig.comError(3), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Framings, TimedPace,
    ::testing::Values(PaceCase{"At9600_8N1", 9600, 8, parity::kNone, stop_bits::kOne, 10},
                      PaceCase{"At57600_8N1", 57600, 8, parity::kNone, stop_bits::kOne, 10},
                      PaceCase{"At1200_7E2", 1200, 7, parity::kEven, stop_bits::kTwo, 11},
                      PaceCase{"At300_5N15", 300, 5, parity::kNone, stop_bits::kOneAndHalf, 7.5}),
    [](const auto& tested) { return tested.param.name; });

// At 57600 8N1 about 288 characters pass in each 0.05 s step, so the 1024-byte receive queue is
// full in the fourth step and the remaining steps overrun it.
TEST(TimedPort, AFullReceiveQueueWithoutFlowControlOverruns) {
    TimedRig rig;
    rig.setRate(3, 57600);
    std::size_t sent = 0;
    for (int step = 0; step < 20; ++step) {
        // Tops the transmit queue up to 1024 without exceeding it. Time moves only in wait(), so
        // bytes beyond the free room could not drain during the write.
        sent += rig.write(3, counting(1024 - rig.outQueue(3), sent));
        rig.wait(0.05);
    }
    EXPECT_EQ(rig.inQueue(3), 1024);
    EXPECT_NE(rig.comError(3) & com_error::kRxQueueOverrun, 0);
    EXPECT_EQ(rig.read(3), counting(1024)); // what fitted is whole; the rest was lost
}

// The receiver holds back until its queue is nearly full; flow control must stop the sender
// before anything is lost, and the sender must be seen waiting.
struct FlowCase {
    std::string name;
    std::uint8_t senderHandshake, senderFlow, receiverFlow, receiverFlowClear;
    std::uint8_t waitBit; // what 64h shows on the sender while it is held
};
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class TimedFlow : public ::testing::TestWithParam<FlowCase> {};

// At 19200 8N1 a step passes 96 characters, so 40 steps could carry 3840, far more than the
// receiver's 1024. The sender must therefore be held within the first loop, and the second loop
// shows that reading releases it.
TEST_P(TimedFlow, HoldsTheSenderSoASlowReaderLosesNothing) {
    const FlowCase& c = GetParam();
    TimedRig rig;
    for (const int n : {1, 2}) {
        rig.setRate(n, 19200);
    }
    rig.changeDcb(1, c.senderHandshake, c.senderFlow);
    rig.changeDcb(2, 0, c.receiverFlow, c.receiverFlowClear);
    std::size_t sent = 0;
    bool seenWaiting = false;
    for (int step = 0; step < 40; ++step) { // 2 s: the receiver reads nothing in the first
        sent += rig.write(1, counting(1024 - rig.outQueue(1), sent));
        rig.wait(0.05);
        // The hold may end before a later sample, so one sighting is remembered.
        seenWaiting = seenWaiting || (rig.comStatus(1) & c.waitBit) != 0;
        EXPECT_LE(rig.inQueue(2), 1024);
    }
    EXPECT_TRUE(seenWaiting);
    EXPECT_EQ(rig.comError(2) & com_error::kRxQueueOverrun, 0);
    Bytes got;
    // Reading makes room, which lets the sender resume during the wait. The limit of 100 steps
    // turns a sender that stays stuck into a failed comparison instead of an endless loop.
    for (int step = 0; step < 100 && got.size() < sent; ++step) {
        const Bytes more = rig.read(2);
        got.insert(got.end(), more.begin(), more.end());
        rig.wait(0.05);
    }
    EXPECT_EQ(got, counting(sent));
}

// With RTS/CTS the receiver's RTS drives the sender's CTS over the cable. With XON/XOFF the sender
// obeys the characters and the receiver issues them; the pattern's own 0x11 and 0x13 must still
// arrive as data, since the receiver is not set to obey them.
INSTANTIATE_TEST_SUITE_P(
    Handshakes, TimedFlow,
    ::testing::Values(FlowCase{"RtsCts", hndshake::kCtsOutput, 0, flow::kRtsInputHandshake,
                               flow::kRtsModeMask, com_status::kTxWaitCts},
                      FlowCase{"XonXoff", 0, flow::kAutoTransmit, flow::kAutoReceive, 0,
                               com_status::kTxWaitXoffReceived}),
    [](const auto& tested) { return tested.param.name; });

TEST(TimedPort, CtsLowHoldsTheTransmitterUntilTheFarEndRaisesRts) {
    TimedRig rig;
    rig.changeDcb(1, hndshake::kCtsOutput, 0);
    // The first byte holds bits to raise, the second bits to keep: 0xFD clears bit 1, RTS, and
    // leaves DTR alone.
    ASSERT_EQ(rig.set(2, fn::kSetModemCtrl, ModemStatus{0x00, 0xFD}), kOk); // COM2 drops RTS
    rig.write(1, counting(10));
    rig.wait(0.1);
    EXPECT_EQ(rig.inQueue(2), 0);
    // Ten characters need about 10 ms at 9600, so after 0.1 s a count of 10 proves that not even
    // the first left the queue.
    EXPECT_EQ(rig.outQueue(1), 10);
    EXPECT_NE(rig.comStatus(1) & com_status::kTxWaitCts, 0);
    ASSERT_EQ(rig.set(2, fn::kSetModemCtrl, ModemStatus{0x02, 0xFF}), kOk);
    rig.wait(0.1);
    EXPECT_EQ(rig.read(2), counting(10));
}

TEST(TimedPort, ImmediateBytesGoAheadAndAStopHoldsBoth) {
    TimedRig rig;
    // Stopping comes before the write, or 'a' could already be on the line when 'Z' is handed
    // over.
    ASSERT_EQ(rig.tell(1, fn::kStopTransmit), kOk);
    rig.write(1, Bytes{'a', 'b', 'c'});
    ASSERT_EQ(rig.set(1, fn::kTransmitImmediate, TransmitImmediate{'Z'}), kOk);
    rig.wait(0.1);
    EXPECT_EQ(rig.inQueue(2), 0);
    EXPECT_NE(rig.comStatus(1) & com_status::kImmediateWaiting, 0);
    // The immediate byte waits outside the transmit queue, so the count is 3, not 4.
    EXPECT_EQ(rig.outQueue(1), 3);
    ASSERT_EQ(rig.tell(1, fn::kStartTransmit), kOk);
    rig.wait(0.1);
    EXPECT_EQ(rig.read(2), (Bytes{'Z', 'a', 'b', 'c'}));
}

TEST(TimedPort, ABreakLastsItsTimeAndArrivesAsABreak) {
    TimedRig rig;
    ASSERT_EQ(rig.tell(1, fn::kSetBreakOn), kOk);
    rig.wait(0.05); // about 48 character times at 9600
    EXPECT_EQ(rig.comEvent(2) & com_event::kBreak, com_event::kBreak); // sampled within a frame
    ASSERT_EQ(rig.tell(1, fn::kSetBreakOff), kOk);
    rig.write(1, Bytes{'A'});
    rig.wait(0.01);
    EXPECT_EQ(rig.read(2), Bytes{'A'}); // one break, then the line carries data again
    // The earlier query cleared the event word, so a set bit here would mean a second break.
    EXPECT_EQ(rig.comEvent(2) & com_event::kBreak, 0);
}

struct MismatchCase {
    std::string name;
    std::uint16_t receiverRate;
    std::uint8_t senderParity, receiverParity;
    std::uint16_t errorBit;
    bool otherBytes; // a parity error leaves the data bits as they were
};
void PrintTo(const MismatchCase& c, std::ostream* os) {
    *os << c.name;
}

class TimedMismatch : public ::testing::TestWithParam<MismatchCase> {};

// The 200 characters take about 0.21 s, or 0.23 s with a parity bit, so they are through within
// the second waited. With even against odd parity the check bit is wrong on each character while
// the data is intact: 0x03 is sent with parity 0 where the receiver expects 1.
TEST_P(TimedMismatch, AFarEndAtOtherSettingsReceivesDamage) {
    const MismatchCase& c = GetParam();
    TimedRig rig;
    rig.setRate(2, c.receiverRate);
    rig.setLine(1, 8, c.senderParity, stop_bits::kOne);
    rig.setLine(2, 8, c.receiverParity, stop_bits::kOne);
    rig.write(1, counting(200));
    rig.wait(1.0);
    EXPECT_EQ(rig.read(2) != counting(200), c.otherBytes);
    EXPECT_NE(rig.comError(2) & c.errorBit, 0);
    EXPECT_NE(rig.comEvent(2) & com_event::kLineError, 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, TimedMismatch,
                         ::testing::Values(MismatchCase{"OtherRate", 19200, parity::kNone,
                                                        parity::kNone, com_error::kFraming, true},
                                           MismatchCase{"OtherParity", 9600, parity::kEven,
                                                        parity::kOdd, com_error::kParity, false}),
                         [](const auto& tested) { return tested.param.name; });

// The clock stands still, so a byte that needed line time would not arrive. The read buffer has
// twice the room needed, so the count shows that exactly 100 came back.
TEST(TimedPort, AnUntimedPortStillMovesBytesAtOnce) {
    sim::Bench bench([] { return std::int64_t{0}; });
    auto device = bench.makeDevice(3, Options{Wiring::kLoop, 0, {}});
    OpenResult r = device->open();
    ASSERT_EQ(r.rc, kOk);
    std::size_t written = 0;
    ASSERT_EQ(r.port->write(counting(100), written), kOk);
    EXPECT_EQ(written, 100U);
    Bytes got(200);
    std::size_t count = 0;
    ASSERT_EQ(r.port->read(got, count), kOk);
    got.resize(count);
    EXPECT_EQ(got, counting(100));
}

} // namespace
