// What the traffic check makes of a received stream: each kind of fault a line can do to the
// counting pattern, alone and mixed, is counted as that fault and nothing else.
#include "traffic/counting_pattern.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace qpm::traffic {
namespace {

// The stream as sent: the pattern's bytes at positions 0 to n - 1. The tests damage this copy and
// hand it to a checker that has the same pattern.
std::vector<std::uint8_t> patternBytes(const CountingPattern& pattern, std::uint64_t n) {
    std::vector<std::uint8_t> bytes;
    for (std::uint64_t i = 0; i < n; ++i) {
        bytes.push_back(pattern.at(i));
    }
    return bytes;
}

// One way to spoil the stream, with the counts the checker must reach. The name also becomes the
// name of the test instance.
struct FaultCase {
    std::string name;
    std::function<void(std::vector<std::uint8_t>&)> fault; // applied to 1000 bytes sent
    PatternCounts expected;                                // received is not compared
};
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class PatternFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PatternFaults, AreCountedAsWhatTheyAre) {
    const CountingPattern pattern(8, {});
    auto bytes = patternBytes(pattern, 1000);
    // The fault works on the whole stream before any of it is fed, so its indexes do not depend on
    // how the pieces are cut.
    GetParam().fault(bytes);
    PatternChecker checker(pattern);
    // In pieces, as reads return them.
    for (std::size_t i = 0; i < bytes.size(); i += 7) {
        // The last piece is cut to what is left: 1000 bytes make 142 pieces of 7 and one of 6.
        checker.feed(std::span(bytes).subspan(i, std::min<std::size_t>(7, bytes.size() - i)), 1000);
    }
    // Bytes missing at the very end leave no later byte to reveal the gap; with 990 received, only
    // the total of 1000 shows that 10 are lost.
    const PatternCounts got = checker.finish(1000);
    const PatternCounts& want = GetParam().expected;
    EXPECT_EQ(got.received, bytes.size());
    EXPECT_EQ(got.inOrder, want.inOrder);
    EXPECT_EQ(got.lost, want.lost);
    EXPECT_EQ(got.damaged, want.damaged);
    EXPECT_EQ(got.duplicated, want.duplicated);
    EXPECT_EQ(got.outOfOrder, want.outOfOrder);
}

using Bytes = std::vector<std::uint8_t>;
// Leaves received at its default, because the test compares that count with the size of the
// spoiled stream.
PatternCounts counts(std::uint64_t inOrder, std::uint64_t lost, std::uint64_t damaged,
                     std::uint64_t duplicated, std::uint64_t outOfOrder) {
    PatternCounts c;
    c.inOrder = inOrder;
    c.lost = lost;
    c.damaged = damaged;
    c.duplicated = duplicated;
    c.outOfOrder = outOfOrder;
    return c;
}

// In every case the in-order, damaged, duplicated and out-of-order counts add up to the bytes
// received. The loss of 700 exceeds the 256 values a byte can have, so the difference between the
// two bytes at the gap cannot give its length.
INSTANTIATE_TEST_SUITE_P(
    Faults, PatternFaults,
    ::testing::Values(
        FaultCase{"Whole", [](Bytes&) {}, counts(1000, 0, 0, 0, 0)},
        FaultCase{"FiveLostInTheMiddle",
                  [](Bytes& b) { b.erase(b.begin() + 500, b.begin() + 505); },
                  counts(995, 5, 0, 0, 0)},
        FaultCase{"LostAtTheStart", [](Bytes& b) { b.erase(b.begin(), b.begin() + 3); },
                  counts(997, 3, 0, 0, 0)},
        FaultCase{"LostAtTheEnd", [](Bytes& b) { b.resize(990); }, counts(990, 10, 0, 0, 0)},
        FaultCase{"OneDamaged", [](Bytes& b) { b[300] ^= 0x40; }, counts(999, 0, 1, 0, 0)},
        FaultCase{"TwoDamagedApart",
                  [](Bytes& b) {
                      // 689 good bytes lie between the two damaged ones, so each must be counted
                      // alone.
                      b[10] = 0xFF;
                      b[700] = 0x00;
                  },
                  counts(998, 0, 2, 0, 0)},
        FaultCase{"OneDuplicated", [](Bytes& b) { b.insert(b.begin() + 42, b[41]); },
                  counts(1000, 0, 0, 1, 0)},
        FaultCase{"NeighboursSwapped", [](Bytes& b) { std::swap(b[100], b[101]); },
                  counts(999, 0, 0, 0, 1)},
        FaultCase{"LossDamageAndRepeatTogether",
                  [](Bytes& b) {
                      // Edited from the back to the front, so that each index still names a
                      // position in the stream as sent. 20 lost and 1 damaged leave 979 in order,
                      // and the repeat makes 981 received.
                      b.insert(b.begin() + 801, b[800]);
                      b[400] ^= 0x01;
                      b.erase(b.begin() + 100, b.begin() + 120);
                  },
                  counts(979, 20, 1, 1, 0)},
        FaultCase{"LostMoreThanTheAlphabetHolds",
                  [](Bytes& b) { b.erase(b.begin() + 100, b.begin() + 800); },
                  counts(300, 700, 0, 0, 0)},
        FaultCase{"OneArrivedLate",
                  [](Bytes& b) {
                      // The byte from position 200 arrives after the one from 205. The five that
                      // overtook it still count as in order, and the late one is neither lost nor
                      // a duplicate.
                      const std::uint8_t late = b[200];
                      b.erase(b.begin() + 200);
                      b.insert(b.begin() + 205, late);
                  },
                  counts(999, 0, 0, 0, 1)},
        FaultCase{"ThreeExtraBytesFirst",
                  [](Bytes& b) {
                      // Nothing sent is missing, so the extra bytes count as damage on top of the
                      // full 1000: 1003 are received.
                      b.insert(b.begin(), {0x11, 0x22, 0x33});
                  },
                  counts(1000, 0, 3, 0, 0)},
        FaultCase{"NothingArrived", [](Bytes& b) { b.clear(); }, counts(0, 1000, 0, 0, 0)}),
    [](const auto& tested) { return tested.param.name; });

// Both reserved values are below 32, so they cost each alphabet two places: 256 - 2 = 254 and 32 -
// 2 = 30.
TEST(CountingPattern, SkipsTheReservedValuesAndFitsTheDataBits) {
    const std::array<std::uint8_t, 2> xonXoff{0x11, 0x13};
    const CountingPattern eightBits(8, xonXoff);
    EXPECT_EQ(eightBits.alphabetSize(), 254U);
    const CountingPattern fiveBits(5, xonXoff);
    EXPECT_EQ(fiveBits.alphabetSize(), 30U);
    // 5000 positions run through even the larger alphabet more than 19 times, so the places where
    // it starts again are covered too.
    for (std::uint64_t i = 0; i < 5000; ++i) {
        EXPECT_TRUE(eightBits.at(i) != 0x11 && eightBits.at(i) != 0x13);
        EXPECT_LT(fiveBits.at(i), 32);
    }
}

TEST(CountingPattern, FiveBitLossesOfAnyLengthAreCounted) {
    const CountingPattern pattern(5, {});
    auto bytes = patternBytes(pattern, 5000);
    bytes.erase(bytes.begin() + 50, bytes.begin() + 60);     // shorter than the alphabet
    // The indexes count in the already shortened stream, so this removes the bytes sent at 1010 to
    // 3009. Together 10 + 2000 = 2010 are lost and 2990 remain.
    bytes.erase(bytes.begin() + 1000, bytes.begin() + 3000); // far longer
    PatternChecker checker(pattern);
    checker.feed(bytes, 5000);
    const PatternCounts got = checker.finish(5000);
    EXPECT_EQ(got.lost, 2010U);
    EXPECT_EQ(got.inOrder, 2990U);
    EXPECT_TRUE(got.damaged == 0 && got.duplicated == 0 && got.outOfOrder == 0);
}

} // namespace
} // namespace qpm::traffic
