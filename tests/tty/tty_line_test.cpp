// Rates, framing, modem lines, break and the transmitter on a pseudo-terminal, read back from
// the other side of the terminal and by stty.
#include "tty/pty_pair.h"

#include <termios.h>

namespace qpm::serial::tty::testing {
namespace {

using TtyLine = PtyDriverTest;

// Encodes the rate as the set-rate request expects it, low byte first: 9600 is 0x2580 and becomes
// 80 25, the same bytes the extended-rate test writes by hand.
Bytes rateParm(std::uint16_t rate) {
    Bytes parm(BitRate::kSize);
    encode(BitRate{rate}, parm);
    return parm;
}

TEST_F(TtyLine, StandardRatesReachTheTerminal) {
    struct Case {
        std::uint16_t rate;
        speed_t code;
        const char* stty;
    };
    // Each rate differs from the one before it, so from the second case on a request that never
    // reached the terminal would still show the previous rate.
    for (const Case c : {Case{1200, B1200, "speed 1200 baud"}, Case{57600, B57600, "speed 57600"},
                         Case{9600, B9600, "speed 9600 baud"}}) {
        ASSERT_EQ(set(fn::kSetBitRate, rateParm(c.rate)), kOk) << c.rate;
        EXPECT_EQ(decode<BitRate>(query(fn::kGetBitRate, 2))->usBitRate, c.rate);
        const termios t = pty_->observed();
        EXPECT_EQ(::cfgetospeed(&t), c.code) << c.rate;
        EXPECT_EQ(::cfgetispeed(&t), c.code) << c.rate;
        const std::string stty = sttyReport(pty_->path());
        // An empty report skips only the text check; the termios comparison above has already been
        // made.
        if (!stty.empty()) {
            EXPECT_NE(stty.find(c.stty), std::string::npos) << stty;
        }
    }
}

TEST_F(TtyLine, ArbitraryRatesGoThroughTermios2) {
    if (kernelRate(pty_->observer()) == 0) {
        GTEST_SKIP() << "this build has no termios2: only the standard rates";
    }
    // 65535 and 1 are the ends of what a nonzero 16-bit rate can hold. The order matters: 1 comes
    // last, and the CurrentBitRate check after the loop expects it.
    for (const std::uint16_t rate : {7200, 31250, 65535, 1}) {
        ASSERT_EQ(set(fn::kSetBitRate, rateParm(rate)), kOk) << rate;
        EXPECT_EQ(kernelRate(pty_->observer()), rate);
        EXPECT_EQ(decode<BitRate>(query(fn::kGetBitRate, 2))->usBitRate, rate);
    }
    const auto ext = *decode<QryExBitRate>(query(fn::kExtGetBitRate, QryExBitRate::kSize));
    EXPECT_EQ(ext.CurrentBitRate, 1);
    EXPECT_EQ(ext.MinimumBitRate, 1);
    EXPECT_EQ(ext.MaxBitRate, 65535);
}

TEST_F(TtyLine, ExtendedRateTakesWholeRatesOnly) {
    // Starts from a rate other than the 19200 set next, so that reading 19200 back proves the
    // extended request took effect.
    ASSERT_EQ(set(fn::kSetBitRate, rateParm(9600)), kOk);
    // As the program sends it: the whole queried packet, the current rate and fraction replaced.
    Bytes packet = query(fn::kExtGetBitRate, QryExBitRate::kSize);
    packet[0] = 0x00; // 19200
    packet[1] = 0x4B;
    ASSERT_EQ(set(fn::kExtSetBitRate, packet), kOk);
    EXPECT_EQ(decode<BitRate>(query(fn::kGetBitRate, 2))->usBitRate, 19200);

    // The first two bytes, 80 25, are a valid 9600, so only the bytes after them can cause the
    // refusal. In 00 01 the third byte is zero, which catches a check that looks at that byte
    // alone.
    for (const Bytes& fraction : {Bytes{0x80, 0x25, 0x01, 0x00}, Bytes{0x80, 0x25, 0x2C, 0x01},
                                  Bytes{0x80, 0x25, 0x00, 0x01}}) {
        EXPECT_EQ(set(fn::kExtSetBitRate, fraction), kInvalidParameter);
    }
    EXPECT_EQ(set(fn::kSetBitRate, rateParm(0)), kInvalidParameter);
    // The refused packets asked for 9600 and 0, so 19200 here shows that none of them was applied
    // before it was refused.
    EXPECT_EQ(decode<BitRate>(query(fn::kGetBitRate, 2))->usBitRate, 19200);
}

TEST_F(TtyLine, FramingAPseudoTerminalKeepsIsTakenTheRestRefused) {
    // Linux forces a pseudo-terminal to 8 data bits without parity, and keeps its stop bits.
    ASSERT_EQ(set(fn::kSetLineCtrl, {8, parity::kNone, stop_bits::kTwo, 0}), kOk);
    EXPECT_EQ(query(fn::kGetLineCtrl, 4), (Bytes{8, 0, 2, 0}));
    EXPECT_NE(pty_->observed().c_cflag & CSTOPB, 0u);
    const std::string stty = sttyReport(pty_->path());
    if (!stty.empty()) {
        // The leading space matters: stty prints a cleared flag as -cstopb, which a search for the
        // bare word would also match.
        EXPECT_NE(stty.find(" cstopb"), std::string::npos) << stty;
        EXPECT_NE(stty.find(" cs8"), std::string::npos) << stty;
    }

    struct Case {
        Bytes parm;
        const char* why;
    };
    // The first four are framings a pseudo-terminal cannot hold; the others are combinations or
    // values refused for their own sake. Both kinds must give the same return code.
    const Case refused[] = {
        {{7, parity::kEven, stop_bits::kOne}, "7 data bits on a pty"},
        {{8, parity::kOdd, stop_bits::kOne}, "parity on a pty"},
        {{8, parity::kMark, stop_bits::kTwo}, "mark parity on a pty"},
        {{5, parity::kNone, stop_bits::kOneAndHalf}, "5 data bits on a pty"},
        {{8, parity::kNone, stop_bits::kOneAndHalf}, "1.5 stop bits need 5 data bits"},
        {{5, parity::kNone, stop_bits::kTwo}, "the UART makes 1.5 of 2 with 5 data bits"},
        {{4, parity::kNone, stop_bits::kOne}, "4 data bits"},
        {{9, parity::kNone, stop_bits::kOne}, "9 data bits"},
        {{8, 5, stop_bits::kOne}, "parity 5"},
        {{8, parity::kNone, 3}, "stop bits 3"},
    };
    // Two stop bits are in force here and several cases ask for one, so a request applied in part
    // would clear CSTOPB and show in the comparison after the loop.
    const tcflag_t cflagBefore = pty_->observed().c_cflag;
    for (const Case& c : refused) {
        EXPECT_EQ(set(fn::kSetLineCtrl, c.parm), kInvalidParameter) << c.why;
    }
    EXPECT_EQ(pty_->observed().c_cflag, cflagBefore);
    EXPECT_EQ(query(fn::kGetLineCtrl, 4), (Bytes{8, 0, 2, 0}));
}

TEST_F(TtyLine, WhatNeedsLineHardwareIsRefusedOnAPseudoTerminal) {
    // One buffer serves as both parameter and data, so a refused request that still wrote an
    // answer would overwrite the masks compared below.
    std::array<std::uint8_t, 2> storage = {0x03, 0xFF};
    EXPECT_EQ(port_->ioctl(fn::kSetModemCtrl, storage, storage), kBadCommand);
    EXPECT_EQ(storage, (std::array<std::uint8_t, 2>{0x03, 0xFF}));
    query(fn::kGetModemOutput, 1, kBadCommand);
    query(fn::kGetModemInput, 1, kBadCommand);
    // A pseudo-terminal takes TIOCSBRK and sends no break: refused, not pretended.
    query(fn::kSetBreakOn, 1, kBadCommand);
    query(fn::kSetBreakOff, 1, kBadCommand);
    // It keeps no interrupt counters either.
    query(fn::kGetComError, 2, kBadCommand);
    query(fn::kGetComEvent, 2, kBadCommand);
}

// The parameter is longer than the byte to send: 2C 01 00 00 must put only 2C on the line. Reading
// up to eight bytes lets an extra one show up.
TEST_F(TtyLine, TransmitImmediateSendsTheLowByte) {
    EXPECT_EQ(set(fn::kTransmitImmediate, {0x2C, 0x01, 0x00, 0x00}), kOk);
    EXPECT_EQ(pty_->readMaster(8), (Bytes{0x2C}));
}

TEST_F(TtyLine, XoffAndXonHoldAndReleaseTheTransmitter) {
    ASSERT_EQ(set(fn::kStopTransmit, {}), kOk);
    // Compares the whole status byte, so any other waiting bit set beside the hold fails too.
    EXPECT_EQ(query(fn::kGetComStatus, 1)[0], com_status::kTxWaitXoffReceived);
    ASSERT_EQ(set(fn::kStartTransmit, {}), kOk);
    EXPECT_EQ(query(fn::kGetComStatus, 1)[0], 0);
    // A cleared status bit alone does not prove the transmitter runs again, so a byte is sent
    // through to the far end.
    EXPECT_EQ(set(fn::kTransmitImmediate, {'q'}), kOk);
    EXPECT_EQ(pty_->readMaster(8), (Bytes{'q'}));
}

} // namespace
} // namespace qpm::serial::tty::testing
