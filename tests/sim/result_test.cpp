// Return codes and the reasons beside them (serial/result.h).
#include "qpm/pmdos.h"
#include "serial/result.h"
#include "serial/sim/sim.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using namespace qpm::serial;

// The table fixes an order of preference in describe(): a reason given with the code wins, then
// the built-in meaning of that code, then the bare number. So 31 with "connection refused" shows
// that text, 31 alone shows "device failure", and 4242, which has no built-in meaning, stays
// "4242". Success drops its reason even when one was given.
TEST(Result, DescribesTheCodeWithTheBestReasonAtHand) {
    struct Case {
        Result result;
        const char* described;
    };
    const Case cases[] = {
        {Result{kDeviceFailure, "connection refused"}, "31 (connection refused)"},
        {Result{kDeviceFailure}, "31 (device failure)"},
        {Result{kAccessDenied}, "5 (access denied)"},
        {Result{kNoDevice}, "110 (no such device)"},
        {Result{kOk}, "0"},
        {Result{kOk, "a reason on success is never shown"}, "0"},
        {Result{4242}, "4242"}, // a fail= code the platform never returns on its own
        {Result{4242, "injected"}, "4242 (injected)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.result), c.described);
    }
}

// Pairs the serial layer's own constants with the platform's, so a renumbering on either side
// fails here. The listed codes must also have a text, because describe() would otherwise fall back
// to the number.
TEST(Result, TheCodesAreThoseTheProgramReads) {
    struct Case {
        Rc rc;
        unsigned long program;
    };
    for (const Case c :
         {Case{kOk, NO_ERROR}, Case{kInvalidFunction, ERROR_INVALID_FUNCTION},
          Case{kAccessDenied, ERROR_ACCESS_DENIED}, Case{kInvalidHandle, ERROR_INVALID_HANDLE},
          Case{kBadCommand, ERROR_BAD_COMMAND}, Case{kDeviceFailure, ERROR_GEN_FAILURE},
          Case{kInvalidParameter, ERROR_INVALID_PARAMETER}, Case{kDeviceInUse, ERROR_DEVICE_IN_USE},
          Case{kNoDevice, ERROR_OPEN_FAILED}}) {
        EXPECT_EQ(c.rc, c.program);
        EXPECT_FALSE(rcMeaning(c.rc).empty()) << c.rc;
    }
}

TEST(Result, ACodeAloneIsAResultAndAResultComparesAsItsCode) {
    const Result bare = kBadCommand;
    EXPECT_EQ(bare.code(), 22U);
    EXPECT_TRUE(bare.reason().empty());
    EXPECT_EQ(bare, kBadCommand);
    EXPECT_NE(bare, kOk);
    // Converting to a plain integer keeps the code and drops the reason, so callers that want the
    // text must hold on to the Result.
    const std::uint32_t code = Result{kInvalidParameter, "why"};
    EXPECT_EQ(code, 87U);
}

TEST(Result, AnInjectedFailureSaysSo) {
    sim::Bench bench;
    // The rule fails odd-numbered calls of 61h with 87, so the first call below fails and the
    // second goes through.
    sim::Options options{sim::Options::Wiring::kLoop, 0, {{0x61, 87, sim::FailRule::Calls::kOdd}}};
    const auto device = bench.makeDevice(3, options);
    OpenResult opened = device->open();
    ASSERT_EQ(opened.rc, kOk);
    // 0xEE marks the packet, so that a failed call writing into it would show.
    std::array<std::uint8_t, 2> data = {0xEE, 0xEE};
    const Result first = opened.port->ioctl(0x61, {}, data);
    EXPECT_EQ(first.code(), 87U);
    EXPECT_EQ(first.reason(), "injected");
    EXPECT_EQ(data, (std::array<std::uint8_t, 2>{0xEE, 0xEE}));
    const Result second = opened.port->ioctl(0x61, {}, data);
    EXPECT_TRUE(second.ok());
    EXPECT_TRUE(second.reason().empty());
    // The gate's own refusals say what was wrong with the request.
    EXPECT_EQ(opened.port->ioctl(0x75, {}, data).reason(), "no such function");
    EXPECT_EQ(opened.port->ioctl(0x62, {}, std::span(data).first(1)).reason(),
              "data packet too short");
    // A bit rate takes two bytes, so one byte is refused before it is used.
    EXPECT_EQ(opened.port->ioctl(0x41, std::span(data).first(1), {}).reason(),
              "parameter packet too short");
    (void)opened.port->close();
}

} // namespace
