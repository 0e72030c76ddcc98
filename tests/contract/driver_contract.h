// What every serial driver must do alike, as one typed suite.
//
// A driver instantiates it with a fixture type that provides:
//   static std::unique_ptr<qpm::serial::Device> makeDevice();  // a fresh device, not yet open
//   static constexpr bool kModemLoopback;  // its RTS reaches its CTS, its DTR its DSR and DCD
//   static constexpr bool kLineSettings;   // it takes line settings other than 8N1
// and may provide:
//   static constexpr bool kLineHardware;   // false: its test port has no modem lines, break or
//                                          // interrupt counters (a pseudo-terminal), and refuses
//                                          // those functions with 22; true when not given
//   static constexpr bool kLineControl;    // false: the port's server cannot be relied on for
//                                          // DTR, RTS and break (ser2net on a pseudo-terminal
//                                          // leaves DTR and RTS unanswered: 31), so what 45h,
//                                          // 4Bh and 46h answer is not checked, only the packets
//                                          // they write; true when not given
// and then:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, DriverContract, ::testing::Types<Fixture>);
#pragma once

#include "contract/answers_within.h"
#include "serial/packets.h"
#include "serial/port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qpm::serial::contract {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kSentinel = 0xA5;

template <class Driver> constexpr bool hasLineHardware() {
    if constexpr (requires { Driver::kLineHardware; }) {
        return Driver::kLineHardware;
    } else {
        return true;
    }
}

template <class Driver> constexpr bool hasLineControl() {
    if constexpr (requires { Driver::kLineControl; }) {
        return Driver::kLineControl;
    } else {
        return true;
    }
}

// The functions that need modem lines, break or interrupt counters at the port.
inline bool needsLineHardware(std::uint8_t function) {
    for (const std::uint8_t f :
         {fn::kSetBreakOff, fn::kSetBreakOn, fn::kSetModemCtrl, fn::kGetModemOutput,
          fn::kGetModemInput, fn::kGetComError, fn::kGetComEvent}) {
        if (f == function) {
            return true;
        }
    }
    return false;
}

template <class Driver> class DriverContract : public ::testing::Test {
  protected:
    void SetUp() override {
        device_ = Driver::makeDevice();
        ASSERT_NE(device_, nullptr);
        OpenResult opened = device_->open();
        ASSERT_EQ(opened.rc, kOk);
        ASSERT_NE(opened.port, nullptr);
        port_ = std::move(opened.port);
    }
    void TearDown() override {
        if (port_) {
            EXPECT_EQ(port_->close(), kOk);
        }
    }

    std::uint32_t set(std::uint8_t function, const Bytes& parm) {
        return port_->ioctl(function, parm, {});
    }
    // Queries into a packet of `length` bytes, which starts filled with the sentinel.
    Bytes query(std::uint8_t function, std::size_t length, std::uint32_t expectRc = kOk) {
        Bytes data(length, kSentinel);
        EXPECT_EQ(port_->ioctl(function, {}, data), expectRc) << "function " << int{function};
        return data;
    }
    DcbInfo dcb() { return *decode<DcbInfo>(query(fn::kGetDcbInfo, DcbInfo::kSize)); }
    std::uint32_t setDcb(const DcbInfo& d, std::size_t length = DcbInfo::kStorageSize) {
        Bytes parm(length, 0);
        encode(d, parm);
        return set(fn::kSetDcbInfo, parm);
    }
    std::uint8_t modemOutput() { return query(fn::kGetModemOutput, 1)[0]; }

    std::unique_ptr<Device> device_;
    std::unique_ptr<Port> port_;
};

TYPED_TEST_SUITE_P(DriverContract);

TYPED_TEST_P(DriverContract, BitRateRoundTrips) {
    for (const std::uint16_t rate : {2400, 19200, 9600}) {
        Bytes parm(BitRate::kSize);
        encode(BitRate{rate}, parm);
        ASSERT_EQ(this->set(fn::kSetBitRate, parm), kOk) << rate;
        EXPECT_EQ(decode<BitRate>(this->query(fn::kGetBitRate, 2))->usBitRate, rate);
        const auto ext = decode<QryExBitRate>(this->query(fn::kExtGetBitRate, 12));
        EXPECT_EQ(ext->CurrentBitRate, rate);
        EXPECT_LE(ext->MinimumBitRate, rate);
        EXPECT_GE(ext->MaxBitRate, rate);
    }
}

TYPED_TEST_P(DriverContract, ExtendedBitRateSetsWholeRate) {
    // As the program sends it: the queried packet with the current rate replaced.
    Bytes packet = this->query(fn::kExtGetBitRate, QryExBitRate::kSize);
    auto ext = *decode<QryExBitRate>(packet);
    ext.CurrentBitRate = 19200;
    ext.FractCurrentBitRate = 0;
    encode(ext, packet);
    ASSERT_EQ(this->set(fn::kExtSetBitRate, packet), kOk);
    EXPECT_EQ(decode<BitRate>(this->query(fn::kGetBitRate, 2))->usBitRate, 19200);
}

TYPED_TEST_P(DriverContract, LineControlRoundTrips) {
    std::vector<LineSettings> cases = {{8, parity::kNone, stop_bits::kOne}};
    if (TypeParam::kLineSettings) {
        cases.insert(cases.begin(), {{7, parity::kEven, stop_bits::kOne},
                                     {8, parity::kOdd, stop_bits::kTwo},
                                     {6, parity::kNone, stop_bits::kOne}});
    }
    for (const LineSettings& s : cases) {
        // Four bytes, as the program sends them back after its query.
        const Bytes parm = {s.bDataBits, s.bParity, s.bStopBits, 0};
        ASSERT_EQ(this->set(fn::kSetLineCtrl, parm), kOk) << int{s.bDataBits};
        const Bytes expect = {s.bDataBits, s.bParity, s.bStopBits, 0};
        EXPECT_EQ(this->query(fn::kGetLineCtrl, LineControl::kSize), expect);
    }
}

TYPED_TEST_P(DriverContract, DcbRoundTripsAtBothLengths) {
    DcbInfo d = this->dcb();
    d.usWriteTimeout = 1234;
    d.usReadTimeout = 2549; // one a termios port can take too: tenths of a second up to 25.5 s
    ASSERT_EQ(this->setDcb(d), kOk);
    EXPECT_EQ(this->dcb().usWriteTimeout, 1234);
    EXPECT_EQ(this->dcb().usReadTimeout, 2549);

    // The XON/XOFF dialog sends eleven bytes: enough for every field.
    d.bXONChar = 0x21;
    d.bXOFFChar = 0x23;
    ASSERT_EQ(this->setDcb(d, DcbInfo::kSize), kOk);
    const DcbInfo back = this->dcb();
    EXPECT_EQ(back.bXONChar, 0x21);
    EXPECT_EQ(back.bXOFFChar, 0x23);
    EXPECT_EQ(back.usWriteTimeout, 1234);
}

TYPED_TEST_P(DriverContract, TooShortPacketsAreRefusedAndUntouched) {
    for (const FunctionLayout& layout : allLayouts()) {
        if (layout.parmMin > 0) {
            const Bytes parm(layout.parmMin - 1, 0);
            Bytes data(layout.dataMin + 4, kSentinel);
            EXPECT_EQ(this->port_->ioctl(layout.function, parm, data), kInvalidParameter)
                << "parameter of function " << int{layout.function};
            EXPECT_EQ(data, Bytes(layout.dataMin + 4, kSentinel));
        }
        if (layout.dataMin > 0) {
            Bytes parm(layout.parmMin, 0);
            Bytes data(layout.dataMin - 1, kSentinel);
            EXPECT_EQ(this->port_->ioctl(layout.function, parm, data), kInvalidParameter)
                << "data of function " << int{layout.function};
            EXPECT_EQ(data, Bytes(layout.dataMin - 1, kSentinel));
        }
    }
}

TYPED_TEST_P(DriverContract, UnknownFunctionsAreRefused) {
    for (const std::uint8_t function : {0x00, 0x40, 0x49, 0x4A, 0x60, 0x6A, 0x75, 0xFF}) {
        Bytes data(12, kSentinel);
        EXPECT_EQ(this->port_->ioctl(function, Bytes(12, 0), data), kBadCommand) << int{function};
        EXPECT_EQ(data, Bytes(12, kSentinel));
    }
}

TYPED_TEST_P(DriverContract, NeverWritesPastTheDataLength) {
    // Every function with a data packet, given only as much as it needs (one byte where the
    // answer is optional), inside a longer buffer that must stay as it was behind it.
    for (const FunctionLayout& layout : allLayouts()) {
        if (layout.dataLength == 0) {
            continue;
        }
        Bytes parm(layout.parmMin, 0);
        if (layout.function == fn::kSetModemCtrl) {
            parm = {0x03, 0xFF};
        }
        const std::size_t given = layout.dataMin > 0 ? layout.dataMin : 1;
        Bytes buffer(given + 8, kSentinel);
        const std::uint32_t rc =
            this->port_->ioctl(layout.function, parm, std::span(buffer).first(given));
        if (!hasLineHardware<TypeParam>() && needsLineHardware(layout.function)) {
            EXPECT_EQ(rc, kBadCommand) << int{layout.function};
            EXPECT_EQ(buffer, Bytes(given + 8, kSentinel)) << "function " << int{layout.function};
            continue;
        }
        const bool lineControl = layout.function == fn::kSetBreakOn ||
                                 layout.function == fn::kSetBreakOff ||
                                 layout.function == fn::kSetModemCtrl;
        if (hasLineControl<TypeParam>() || !lineControl) {
            EXPECT_EQ(rc, kOk) << int{layout.function};
        }
        EXPECT_EQ(Bytes(buffer.begin() + static_cast<std::ptrdiff_t>(given), buffer.end()),
                  Bytes(8, kSentinel))
            << "function " << int{layout.function};
    }
    if (hasLineHardware<TypeParam>() && hasLineControl<TypeParam>()) {
        EXPECT_EQ(this->port_->ioctl(fn::kSetBreakOff, {}, {}), kOk);
    }
}

TYPED_TEST_P(DriverContract, RefusedValuesChangeNothing) {
    const Bytes rateBefore = this->query(fn::kGetBitRate, 2);
    const Bytes lineBefore = this->query(fn::kGetLineCtrl, 4);
    const Bytes dcbBefore = this->query(fn::kGetDcbInfo, DcbInfo::kSize);
    DcbInfo dtrMode3 = *decode<DcbInfo>(dcbBefore);
    dtrMode3.fbCtlHndShake |= hndshake::kDtrModeMask;
    DcbInfo noReadMode = *decode<DcbInfo>(dcbBefore);
    noReadMode.fbTimeout &= static_cast<std::uint8_t>(~timeout::kReadModeMask);

    EXPECT_EQ(this->set(fn::kSetBitRate, {0x00, 0x00}), kInvalidParameter);
    EXPECT_EQ(this->set(fn::kSetLineCtrl, {9, 0, 0, 0}), kInvalidParameter);
    EXPECT_EQ(this->set(fn::kSetLineCtrl, {8, 7, 0, 0}), kInvalidParameter);
    EXPECT_EQ(this->setDcb(dtrMode3), kInvalidParameter);
    EXPECT_EQ(this->setDcb(noReadMode), kInvalidParameter);

    EXPECT_EQ(this->query(fn::kGetBitRate, 2), rateBefore);
    EXPECT_EQ(this->query(fn::kGetLineCtrl, 4), lineBefore);
    EXPECT_EQ(this->query(fn::kGetDcbInfo, DcbInfo::kSize), dcbBefore);
}

// 46h is issued twice with the same masks, each time with a data packet of its own, which
// receives the COM error word; reading it there leaves it for 6Dh.
TYPED_TEST_P(DriverContract, ModemControlTwiceAnswersTheErrorWord) {
    if (!hasLineHardware<TypeParam>() || !hasLineControl<TypeParam>()) {
        GTEST_SKIP() << "no modem lines on this driver's test port";
    }
    struct Case {
        std::uint8_t on, off, expect;
    };
    for (const Case c : {Case{0x03, 0xFF, 0x03}, Case{0x00, 0xFD, 0x01}, Case{0x00, 0xFC, 0x00},
                         Case{0x02, 0xFF, 0x02}, Case{0x01, 0xFF, 0x03}}) {
        const Bytes masks = {c.on, c.off};
        Bytes answers;
        for (int issue = 0; issue < 2; ++issue) {
            Bytes data(ComError::kSize, kSentinel);
            ASSERT_EQ(this->port_->ioctl(fn::kSetModemCtrl, masks, data), kOk);
            answers.insert(answers.end(), data.begin(), data.end());
        }
        EXPECT_EQ(this->modemOutput() & modem_out::kSignals, c.expect)
            << int{c.on} << "/" << int{c.off};
        const Bytes errorWord = this->query(fn::kGetComError, ComError::kSize);
        Bytes expected = errorWord;
        expected.insert(expected.end(), errorWord.begin(), errorWord.end());
        EXPECT_EQ(answers, expected) << int{c.on} << "/" << int{c.off};
    }
}

TYPED_TEST_P(DriverContract, ModemLoopbackFollowsOutputs) {
    if (!TypeParam::kModemLoopback) {
        GTEST_SKIP() << "no loopback on this driver's test port";
    }
    struct Case {
        std::uint8_t on, off, input;
    };
    for (const Case c : {Case{0x03, 0xFF, modem_in::kCts | modem_in::kDsr | modem_in::kDcd},
                         Case{0x00, 0xFD, modem_in::kDsr | modem_in::kDcd}, Case{0x00, 0xFE, 0x00},
                         Case{0x02, 0xFF, modem_in::kCts}}) {
        ASSERT_EQ(this->set(fn::kSetModemCtrl, {c.on, c.off}), kOk);
        const std::uint8_t in = this->query(fn::kGetModemInput, 1)[0];
        EXPECT_EQ(in & (modem_in::kCts | modem_in::kDsr | modem_in::kDcd), c.input)
            << int{c.on} << "/" << int{c.off};
    }
}

// Transmit-immediately never blocks the program: with the write timeout infinite and the
// transmitter held as if XOFF were received, 44h queues its byte and returns; the write timeout
// is for the data the program writes. The port goes on working once the hold ends.
TYPED_TEST_P(DriverContract, TransmitImmediateNeverWaitsEvenHeldWithAnInfiniteWriteTimeout) {
    DcbInfo d = this->dcb();
    const DcbInfo before = d;
    d.fbTimeout |= timeout::kWriteInfinite;
    ASSERT_EQ(this->setDcb(d), kOk);
    ASSERT_EQ(this->set(fn::kStopTransmit, {}), kOk);
    // A few seconds stand for "at once" on a loaded machine; a blocked request never answers.
    EXPECT_TRUE(answersWithin(*this->port_, fn::kTransmitImmediate, {0x41, 0, 0, 0}, kOk,
                              std::chrono::seconds(5)));
    EXPECT_EQ(this->set(fn::kTransmitImmediate, {0x42, 0, 0, 0}), kOk);
    EXPECT_EQ(this->set(fn::kStartTransmit, {}), kOk);
    EXPECT_EQ(this->set(fn::kTransmitImmediate, {0x43, 0, 0, 0}), kOk);
    EXPECT_EQ(this->setDcb(before), kOk);
    this->query(fn::kGetBitRate, BitRate::kSize);
}

REGISTER_TYPED_TEST_SUITE_P(DriverContract, BitRateRoundTrips, ExtendedBitRateSetsWholeRate,
                            LineControlRoundTrips, DcbRoundTripsAtBothLengths,
                            TooShortPacketsAreRefusedAndUntouched, UnknownFunctionsAreRefused,
                            NeverWritesPastTheDataLength, RefusedValuesChangeNothing,
                            ModemControlTwiceAnswersTheErrorWord, ModemLoopbackFollowsOutputs,
                            TransmitImmediateNeverWaitsEvenHeldWithAnInfiniteWriteTimeout);

} // namespace qpm::serial::contract
