// The simulated line bit by bit, in virtual time: matched ends carry every byte at the line's
// pace, mismatched ends damage characters as real UARTs do, and a break arrives as a break.
#include "serial/packet_layouts.h"
#include "serial/sim/uart_wire.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qpm::serial::sim {
namespace {

// Sending starts at time 0, so lastStopEnds is also the duration of the whole transmission, from
// which the pace is worked out.
struct WireRun {
    std::vector<Received> received;
    Nanos lastStopEnds = 0;
};

// Sends `bytes` back to back from time 0 and samples the whole wire with `receiverFraming`.
WireRun sendAndReceive(const std::vector<std::uint8_t>& bytes, const Framing& sender,
                       const Framing& receiverFraming) {
    Wire wire;
    WireRun run;
    Nanos t = 0;
    for (const std::uint8_t b : bytes) {
        // The end of one character is the start of the next, which leaves no idle gap in which a
        // mismatched receiver could find its place again.
        t = wire.sendCharacter(t, b, sender);
    }
    run.lastStopEnds = t;
    Receiver receiver(receiverFraming);
    // Sampling runs ten character times past the last stop bit, so a receiver slower than the
    // sender can still finish its last frame.
    receiver.receive(wire, t + 10 * sender.characterNanos(), run.received);
    return run;
}

// With n = 256 each byte value occurs once, so the tests cover every combination of data bits and
// parity.
std::vector<std::uint8_t> countingPattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

struct MatchedCase {
    std::string name;
    Framing framing;
};
void PrintTo(const MatchedCase& c, std::ostream* os) {
    *os << c.name;
}

class MatchedEnds : public ::testing::TestWithParam<MatchedCase> {};

// Bits above the framing's width are masked off before comparing, so with 5 data bits 0x20 must
// arrive as 0.
TEST_P(MatchedEnds, CarryEveryByteAtTheLinesPace) {
    const Framing f = GetParam().framing;
    const auto bytes = countingPattern(256);
    const WireRun run = sendAndReceive(bytes, f, f);
    ASSERT_EQ(run.received.size(), bytes.size());
    const auto mask = static_cast<std::uint8_t>((1U << f.dataBits) - 1U);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(run.received[i].byte, bytes[i] & mask) << "byte " << i;
        EXPECT_FALSE(run.received[i].framingError || run.received[i].parityError ||
                     run.received[i].isBreak)
            << "byte " << i;
    }
    // Characters per second: the rate divided by the bits of one character.
    const double seconds = static_cast<double>(run.lastStopEnds) / 1e9;
    // At 9600 8N1 the expected pace is 960 characters per second, give or take 0.96; the 0.1%
    // margin absorbs the rounding of bit times to whole nanoseconds.
    EXPECT_NEAR(static_cast<double>(bytes.size()) / seconds, f.rate / f.bitsPerCharacter(),
                0.001 * f.rate / f.bitsPerCharacter());
}

INSTANTIATE_TEST_SUITE_P(
    Framings, MatchedEnds,
    ::testing::Values(
        MatchedCase{"At9600_8N1", framingOf(9600, 8, parity::kNone, stop_bits::kOne)},
        MatchedCase{"At57600_8E1", framingOf(57600, 8, parity::kEven, stop_bits::kOne)},
        MatchedCase{"At110_7O2", framingOf(110, 7, parity::kOdd, stop_bits::kTwo)},
        MatchedCase{"At300_5M15", framingOf(300, 5, parity::kMark, stop_bits::kOneAndHalf)},
        MatchedCase{"At10_6S1", framingOf(10, 6, parity::kSpace, stop_bits::kOne)},
        MatchedCase{"At1200_5N1Fraction", framingOf(1200.5, 5, parity::kNone, stop_bits::kOne)}),
    [](const auto& tested) { return tested.param.name; });

TEST(UartWire, CharacterTimesFollowTheFraming) {
    EXPECT_DOUBLE_EQ(framingOf(9600, 8, parity::kNone, stop_bits::kOne).bitsPerCharacter(), 10.0);
    EXPECT_DOUBLE_EQ(framingOf(9600, 7, parity::kEven, stop_bits::kTwo).bitsPerCharacter(), 11.0);
    EXPECT_DOUBLE_EQ(framingOf(9600, 5, parity::kNone, stop_bits::kOneAndHalf).bitsPerCharacter(),
                     7.5);
    // Ten bits at 9600 take 1041666.67 ns, which is rounded up rather than cut.
    EXPECT_EQ(framingOf(9600, 8, parity::kNone, stop_bits::kOne).characterNanos(), 1041667);
}

struct MismatchCase {
    std::string name;
    Framing sender;
    Framing receiver;
    bool expectFraming; // at least one framing error
    bool expectParity;  // at least one parity error
    bool expectOtherBytes;
};
void PrintTo(const MismatchCase& c, std::ostream* os) {
    *os << c.name;
}

class MismatchedEnds : public ::testing::TestWithParam<MismatchCase> {};

// The three flags are compared exactly, so a case that expects no framing or parity error fails on
// a single one.
TEST_P(MismatchedEnds, ReceiveWhatAUartSamplingAtItsOwnBitTimesWould) {
    const MismatchCase& c = GetParam();
    const auto bytes = countingPattern(256);
    const WireRun run = sendAndReceive(bytes, c.sender, c.receiver);
    bool framing = false;
    bool parity = false;
    // A different number of characters already counts as damage, even if those that came through
    // match.
    bool other = run.received.size() != bytes.size();
    // Only data bits known to both ends are compared: 7 against 8 bits gives 0x7F.
    const auto mask = static_cast<std::uint8_t>(((1U << c.sender.dataBits) - 1U) &
                                                ((1U << c.receiver.dataBits) - 1U));
    for (std::size_t i = 0; i < run.received.size(); ++i) {
        framing = framing || run.received[i].framingError;
        parity = parity || run.received[i].parityError;
        // A faster receiver may report more characters than were sent, so the index is checked
        // before bytes is read.
        other = other || (i < bytes.size() && run.received[i].byte != (bytes[i] & mask));
    }
    EXPECT_EQ(framing, c.expectFraming);
    EXPECT_EQ(parity, c.expectParity);
    EXPECT_EQ(other, c.expectOtherBytes);
}

const Framing k9600_8N1 = framingOf(9600, 8, parity::kNone, stop_bits::kOne);

// The results follow from where the receiver samples its stop bit. At twice the rate, 9.5 of its
// bits are 4.75 of the sender's, inside data bit 3, so a clear bit there is a framing error. An
// unexpected parity bit is taken for the stop bit: 0x03 with even parity sends 0 there and fails,
// 0x01 sends 1 and passes, and the data is right in both. Seven bits read as eight take the stop
// bit as a high eighth bit, then find the next start bit where the stop should be.
INSTANTIATE_TEST_SUITE_P(
    Settings, MismatchedEnds,
    ::testing::Values(
        // Its stop bit falls on the stop bit of the next character sent: no framing error,
        // only other bytes, half as many.
        MismatchCase{"ReceiverAtHalfTheRate", k9600_8N1,
                     framingOf(4800, 8, parity::kNone, stop_bits::kOne), false, false, true},
        MismatchCase{"ReceiverAtTwiceTheRate", k9600_8N1,
                     framingOf(19200, 8, parity::kNone, stop_bits::kOne), true, false, true},
        MismatchCase{"OtherParity", framingOf(9600, 8, parity::kEven, stop_bits::kOne),
                     framingOf(9600, 8, parity::kOdd, stop_bits::kOne), false, true, false},
        MismatchCase{"ParityTheReceiverDoesNotExpect",
                     framingOf(9600, 7, parity::kEven, stop_bits::kOne),
                     framingOf(9600, 7, parity::kNone, stop_bits::kOne), true, false, false},
        MismatchCase{"SevenBitsReadAsEight", framingOf(9600, 7, parity::kNone, stop_bits::kOne),
                     k9600_8N1, true, false, true},
        // A receiver checks only the first stop bit: a second one is idle line to it.
        MismatchCase{"TwoStopBitsReadAsOne", framingOf(9600, 8, parity::kNone, stop_bits::kTwo),
                     k9600_8N1, false, false, false}),
    [](const auto& tested) { return tested.param.name; });

TEST(UartWire, ABreakArrivesOnceAsABreakAndTheLineRecovers) {
    Wire wire;
    const Framing f = k9600_8N1;
    // The line stays low for ten character times, yet a single break must be reported, not ten
    // zero characters.
    const Nanos breakEnds = 10 * f.characterNanos();
    wire.sendBreak(0, breakEnds);
    // One character time of idle line separates the break from 'A'; a start bit is recognised by
    // the line going low, so it must first have been high.
    const Nanos next = wire.sendCharacter(breakEnds + f.characterNanos(), 'A', f);
    std::vector<Received> received;
    Receiver receiver(f);
    receiver.receive(wire, next + f.characterNanos(), received);
    ASSERT_EQ(received.size(), 2U);
    EXPECT_TRUE(received[0].isBreak);
    EXPECT_EQ(received[0].byte, 0);
    EXPECT_FALSE(received[1].isBreak || received[1].framingError);
    EXPECT_EQ(received[1].byte, 'A');
}

// The same receiver is called three times with later limits and appends to one list, so it must
// keep its place on the wire between calls.
TEST(UartWire, AFrameIsReceivedOnlyOnceItsStopBitIsSampled) {
    Wire wire;
    const Framing f = k9600_8N1;
    const Nanos ends = wire.sendCharacter(0, 0x55, f);
    std::vector<Received> received;
    Receiver receiver(f);
    // This limit is about 937500 ns, where the stop bit begins; its middle, where it is sampled,
    // is at about 989583 ns.
    receiver.receive(wire, ends - f.characterNanos() / 10 - 1, received); // before 9.5 bit times
    EXPECT_TRUE(received.empty());
    receiver.receive(wire, ends, received);
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].byte, 0x55);
    // Neither a repeat of the finished frame nor a character made from the idle line may be added.
    receiver.receive(wire, ends * 5, received); // nothing more on an idle line
    EXPECT_EQ(received.size(), 1U);
}

} // namespace
} // namespace qpm::serial::sim
