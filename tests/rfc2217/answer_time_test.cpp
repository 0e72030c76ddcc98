// How long a request waits for its answer, from the round trips measured before it.
#include "serial/rfc2217/answer_time.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace qpm::serial::rfc2217 {
namespace {

struct Case {
    const char* link;
    std::vector<int> roundTrips; // the samples, in milliseconds
    int limit;                   // the wait that follows them
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.link;
}

class AnswerTimeTest : public ::testing::TestWithParam<Case> {};

// Smoothed round trip + 4 deviations + TCP's 200 ms, held within 1 s and 2 s: the first sample
// counts with half its value as deviation, later ones move the estimate by 1/8 and the deviation
// by 1/4 of their difference.
TEST_P(AnswerTimeTest, FollowsTheMeasuredRoundTrip) {
    AnswerTime t{Timing{}};
    for (const int ms : GetParam().roundTrips) {
        t.sample(Millis(ms));
    }
    EXPECT_EQ(t.limit(), Millis(GetParam().limit));
}

INSTANTIATE_TEST_SUITE_P(
    Links, AnswerTimeTest,
    ::testing::Values(
        Case{"nothing measured yet: the most", {}, 2000},
        Case{"loopback: the least", {0, 0, 1, 0}, 1000},
        Case{"100 ms: still the least", {100}, 1000},
        Case{"300 ms, one sample: 300 + 4 x 150 + 200", {300}, 1100},
        Case{"300 ms, steady: the deviation has shrunk", {300, 300, 300, 300, 300, 300}, 1000},
        Case{"600 ms: the most", {600}, 2000},
        Case{"a link that grew slow: 0, then 800", {0, 800}, 1100},
        Case{"a lost answer came back through TCP's retransmission", {100, 100, 100, 420}, 1000},
        Case{"a round trip beyond the most", {5000}, 2000}));

TEST(AnswerTime, AFixedTimingWaitsItsMostEveryTime) {
    // A least above the most (the tests' short fixed waits) makes the wait the most.
    AnswerTime t{Timing{Millis(3000), Millis(300)}};
    EXPECT_EQ(t.limit(), Millis(300));
    t.sample(Millis(0));
    EXPECT_EQ(t.limit(), Millis(300));
}

} // namespace
} // namespace qpm::serial::rfc2217
