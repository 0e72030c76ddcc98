// One tried request sorted by its return code and the settings before and after it.
#include "probe/classify.h"

#include <gtest/gtest.h>

namespace {

using namespace qpm::probe;

Snapshot line(std::uint32_t data, std::uint32_t parity, std::uint32_t dtrMode = 1,
              std::uint32_t dtr = 1) {
    Snapshot s;
    s[Field::kDataBits] = data;
    s[Field::kParity] = parity;
    s[Field::kStopBits] = 0;
    s[Field::kDtrMode] = dtrMode;
    s[Field::kDtr] = dtr;
    return s;
}

Answer answer(std::uint32_t rc, bool timedOut = false) {
    Answer a;
    a.rc = rc;
    a.timedOut = timedOut;
    return a;
}

struct Case {
    const char* what;
    Answer answer;
    Snapshot after;
    Verdict verdict;
    const char* detail;
};

TEST(Judge, SortsEachOutcome) {
    // Asked for 7 data bits; the packet carries parity none; before: 8N, DTR mode on, DTR on.
    Trial t;
    t.expect = {{Field::kDataBits, 7}};
    t.carries = {{Field::kParity, 0}, {Field::kStopBits, 0}};
    const Snapshot before = line(8, 0);
    Snapshot unread = line(8, 0);
    unread[Field::kDataBits].reset();
    const Case cases[] = {
        {"read back as asked", answer(0), line(7, 0), Verdict::kHonoured, ""},
        {"another setting moved", answer(0), line(7, 0, 1, 0), Verdict::kCoupled,
         "also changed: DTR off"},
        {"a line its mode drives", answer(0), line(7, 0, 0, 0), Verdict::kCoupled,
         "also changed: DTR mode off"},
        {"accepted, reads otherwise", answer(0), line(8, 0), Verdict::kClaimsButDoesNot,
         "data bits reads 8"},
        {"accepted, no answer to the query", answer(0), unread, Verdict::kFails,
         "accepted, but 62h did not answer"},
        {"refused, nothing moved", answer(87), line(8, 0), Verdict::kRefused, "rc 87"},
        {"refused, yet it moved", answer(87), line(7, 0), Verdict::kChangedThoughRefused,
         "rc 87; changed: data bits 7"},
        {"no such function", answer(22), line(8, 0), Verdict::kNotThere, "rc 22"},
        {"device failure", answer(31), line(8, 0), Verdict::kFails, "rc 31"},
        {"answered too late", answer(0, true), line(7, 0), Verdict::kFails, "no answer within"},
    };
    for (const Case& c : cases) {
        const Judgement j = judge(t, c.answer, before, c.after);
        EXPECT_EQ(j.verdict, c.verdict) << c.what << ": " << j.detail;
        EXPECT_TRUE(j.detail.starts_with(c.detail)) << c.what << ": " << j.detail;
    }
}

TEST(Judge, WhatThePacketPutsBackIsNoCoupling) {
    // The previous trial set parity even; this one carries parity none again.
    Trial t;
    t.expect = {{Field::kDataBits, 7}};
    t.carries = {{Field::kParity, 0}};
    EXPECT_EQ(judge(t, answer(0), line(8, 2), line(7, 0)).verdict, Verdict::kHonoured);
    // ... but a carried field that lands elsewhere than the packet said is.
    EXPECT_EQ(judge(t, answer(0), line(8, 2), line(7, 1)).verdict, Verdict::kCoupled);
    // A DTR mode that changes drives its line.
    Trial mode;
    mode.expect = {{Field::kDtrMode, 0}};
    EXPECT_EQ(judge(mode, answer(0), line(8, 0, 1, 1), line(8, 0, 0, 0)).verdict,
              Verdict::kHonoured);
}

} // namespace
