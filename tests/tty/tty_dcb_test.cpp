// The device control block on termios: what a set changes at the terminal, and what Linux
// cannot do refused with 87 and nothing changed.
#include "tty/pty_pair.h"

#include <termios.h>

#include <functional>

namespace qpm::serial::tty::testing {
namespace {

using TtyDcb = PtyDriverTest;

// The starting state the other tests build on. Its second half checks that a query followed by a
// set of the same block is neutral, which matters because every edit here is made by reading the
// block, changing a field and sending it all back.
TEST_F(TtyDcb, APseudoTerminalReportsWhatItIs) {
    const DcbInfo d = dcb();
    EXPECT_EQ(d.fbCtlHndShake, hndshake::kDtrOff); // no modem lines: no DTR, no handshake
    EXPECT_EQ(d.fbFlowReplace & flow::kRtsModeMask, flow::kRtsOff);
    EXPECT_NE(d.fbFlowReplace & flow::kFullDuplex, 0);
    // Apart from the read mode, every timeout bit must be clear: no infinite write timeout and no
    // buffering, trigger or load settings.
    EXPECT_EQ(d.fbTimeout & ~timeout::kReadModeMask, 0);
    EXPECT_NE(d.fbTimeout & timeout::kReadModeMask, 0);
    EXPECT_EQ(d.bErrorReplacementChar, 0);
    EXPECT_EQ(d.bBreakReplacementChar, 0);
    const termios t = pty_->observed();
    EXPECT_EQ(d.bXONChar, t.c_cc[VSTART]);
    EXPECT_EQ(d.bXOFFChar, t.c_cc[VSTOP]);
    // Sent back as queried, at either length, it is taken and changes nothing.
    const termios before = pty_->observed();
    EXPECT_EQ(setDcb(d), kOk);
    // setDcb sends kStorageSize bytes; this sends the shorter kSize form of the same block.
    Bytes eleven(DcbInfo::kSize);
    encode(d, eleven);
    EXPECT_EQ(set(fn::kSetDcbInfo, eleven), kOk);
    const termios after = pty_->observed();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(dcb().fbFlowReplace, d.fbFlowReplace);
}

TEST_F(TtyDcb, FlowControlAndCharactersReachTheTerminal) {
    DcbInfo d = dcb();
    d.fbFlowReplace |= flow::kAutoTransmit | flow::kAutoReceive;
    // The RTS mode is a field of several bits, so the old mode is masked out first; a plain OR
    // could blend two modes into a third.
    d.fbFlowReplace = static_cast<std::uint8_t>((d.fbFlowReplace & ~flow::kRtsModeMask) |
                                                flow::kRtsInputHandshake);
    d.fbCtlHndShake |= hndshake::kCtsOutput;
    d.bXONChar = 0x01;
    d.bXOFFChar = 0x02;
    ASSERT_EQ(setDcb(d), kOk);

    const termios t = pty_->observed();
    EXPECT_NE(t.c_iflag & IXON, 0u);
    EXPECT_NE(t.c_iflag & IXOFF, 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_cc[VSTART], 0x01);
    EXPECT_EQ(t.c_cc[VSTOP], 0x02);
    const std::string stty = sttyReport(pty_->path());
    if (!stty.empty()) {
        // The leading space keeps " ixon" from matching "-ixon", which is how stty shows a setting
        // that is off. Control characters appear in caret form: 0x01 is ^A and 0x02 is ^B.
        for (const char* word : {" ixon", " ixoff", " crtscts", "start = ^A;", "stop = ^B;"}) {
            EXPECT_NE(stty.find(word), std::string::npos) << word << "\n" << stty;
        }
    }
    const DcbInfo back = dcb();
    EXPECT_EQ(back.fbFlowReplace, d.fbFlowReplace);
    EXPECT_EQ(back.fbCtlHndShake, d.fbCtlHndShake);
}

// Linux has one switch for both halves of hardware flow control, and each of the program's
// two dialogs sends only its own: either half switches CRTSCTS on, and the block then reads
// back with both; either half switched off again switches it off.
TEST_F(TtyDcb, HardwareFlowControlFromEitherHalf) {
    using Edit = std::function<void(DcbInfo&)>;
    // The inner lambda copies the mode, since it runs long after this call has returned.
    const auto rtsMode = [](std::uint8_t mode) {
        return [mode](DcbInfo& d) {
            d.fbFlowReplace =
                static_cast<std::uint8_t>((d.fbFlowReplace & ~flow::kRtsModeMask) | mode);
        };
    };
    const Edit ctsOn = [](DcbInfo& d) { d.fbCtlHndShake |= hndshake::kCtsOutput; };
    const Edit ctsOff = [](DcbInfo& d) {
        d.fbCtlHndShake &= static_cast<std::uint8_t>(~hndshake::kCtsOutput);
    };
    struct Step {
        const char* why;
        Edit on, off;
    };
    // The last two steps cross over, switching on with one half and off with the other, so the
    // driver cannot tie the switch to the half that set it.
    for (const Step& step : {
             Step{"CTS dialog on, CTS dialog off", ctsOn, ctsOff},
             Step{"RTS dialog on, RTS dialog off", rtsMode(flow::kRtsInputHandshake),
                  rtsMode(flow::kRtsOff)},
             Step{"CTS dialog on, RTS dialog off", ctsOn, rtsMode(flow::kRtsOff)},
             Step{"RTS dialog on, CTS dialog off", rtsMode(flow::kRtsInputHandshake), ctsOff},
         }) {
        SCOPED_TRACE(step.why);
        // Each set twice, as the program issues every request.
        DcbInfo d = dcb();
        step.on(d);
        ASSERT_EQ(setDcb(d), kOk);
        // The repeat is a case of its own. The block still carries only one half, while the
        // terminal now reports both; taken against that state, the missing half would look like a
        // request to switch off. CRTSCTS must stay on.
        ASSERT_EQ(setDcb(d), kOk);
        EXPECT_NE(pty_->observed().c_cflag & CRTSCTS, 0u);
        const DcbInfo on = dcb();
        EXPECT_NE(on.fbCtlHndShake & hndshake::kCtsOutput, 0);
        EXPECT_EQ(on.fbFlowReplace & flow::kRtsModeMask, flow::kRtsInputHandshake);
        // Sent back as queried, the pair stays on.
        ASSERT_EQ(setDcb(on), kOk);
        EXPECT_NE(pty_->observed().c_cflag & CRTSCTS, 0u);

        // Starts from a block with both halves on and clears just one, so the half that changed
        // has to win over the one still set.
        DcbInfo off = dcb();
        step.off(off);
        ASSERT_EQ(setDcb(off), kOk);
        // Now the terminal is off, yet the block still carries the other half as on. Repeating it
        // must not switch CRTSCTS back on.
        ASSERT_EQ(setDcb(off), kOk);
        EXPECT_EQ(pty_->observed().c_cflag & CRTSCTS, 0u);
        const DcbInfo back = dcb();
        EXPECT_EQ(back.fbCtlHndShake & hndshake::kCtsOutput, 0);
        // A pseudo-terminal has no RTS to leave raised.
        EXPECT_EQ(back.fbFlowReplace & flow::kRtsModeMask, flow::kRtsOff);
    }
}

// Replacement is expressed by the absence of flags. With INPCK set and IGNPAR and PARMRK clear, a
// character with a parity error reads as NUL; with IGNBRK, BRKINT and PARMRK clear, so does a
// break.
TEST_F(TtyDcb, ReplacementMapsOntoNulSubstitution) {
    DcbInfo d = dcb();
    d.fbFlowReplace |= flow::kErrorReplacement | flow::kBreakReplacement;
    ASSERT_EQ(setDcb(d), kOk);
    termios t = pty_->observed();
    EXPECT_NE(t.c_iflag & INPCK, 0u);
    EXPECT_EQ(t.c_iflag & (IGNPAR | PARMRK | IGNBRK | BRKINT), 0u);
    EXPECT_EQ(dcb().fbFlowReplace & (flow::kErrorReplacement | flow::kBreakReplacement),
              flow::kErrorReplacement | flow::kBreakReplacement);

    d.fbFlowReplace &=
        static_cast<std::uint8_t>(~(flow::kErrorReplacement | flow::kBreakReplacement));
    ASSERT_EQ(setDcb(d), kOk);
    t = pty_->observed();
    // With replacement off the two errors part ways: parity is no longer checked on input, so the
    // character passes as received, while IGNBRK discards a break altogether.
    EXPECT_EQ(t.c_iflag & INPCK, 0u);
    EXPECT_NE(t.c_iflag & IGNBRK, 0u);
}

// The timeout counts hundredths of a second from 0, so a value n means n + 1 of them, and VTIME
// counts tenths: 49 gives 50 hundredths and VTIME 5, 2549 gives 2550 and VTIME 255, the most a
// cc_t holds. VMIN 0 returns at the first byte or on timeout; VMIN 255 makes VTIME a limit on the
// gap between bytes. The no-wait mode zeroes both.
TEST_F(TtyDcb, ReadModesAndTimeoutMapOntoVminAndVtime) {
    struct Case {
        std::uint8_t mode;
        std::uint16_t timeout;
        cc_t vmin, vtime;
    };
    for (const Case c :
         {Case{timeout::kReadWaitForSomething, 49, 0, 5}, Case{timeout::kReadNormal, 99, 255, 10},
          Case{timeout::kReadNormal, 2549, 255, 255}, Case{timeout::kReadNoWait, 9, 0, 0}}) {
        DcbInfo d = dcb();
        d.fbTimeout = static_cast<std::uint8_t>((d.fbTimeout & ~timeout::kReadModeMask) | c.mode);
        d.usReadTimeout = c.timeout;
        d.usWriteTimeout = 1234; // kept by the driver, which times its own writes with it
        ASSERT_EQ(setDcb(d), kOk) << int{c.mode} << " " << c.timeout;
        const termios t = pty_->observed();
        EXPECT_EQ(t.c_cc[VMIN], c.vmin);
        EXPECT_EQ(t.c_cc[VTIME], c.vtime);
        const DcbInfo back = dcb();
        EXPECT_EQ(back.fbTimeout & timeout::kReadModeMask, c.mode);
        // In the no-wait case VTIME is 0, so the 9 cannot be recovered from the terminal; the
        // driver has to remember it.
        EXPECT_EQ(back.usReadTimeout, c.timeout);
        EXPECT_EQ(back.usWriteTimeout, 1234);
    }
}

// Each case spoils one otherwise acceptable block, so the refusal can be put down to its edit. The
// timeouts show both limits: 100 means 101 hundredths, not a whole number of tenths, and 2559
// means 256 tenths, one more than VTIME can hold.
TEST_F(TtyDcb, WhatLinuxCannotDoIsRefusedAndChangesNothing) {
    using Edit = std::function<void(DcbInfo&)>;
    struct Case {
        const char* why;
        Edit edit;
    };
    const Case cases[] = {
        {"DTR input handshake",
         [](DcbInfo& d) { d.fbCtlHndShake |= hndshake::kDtrInputHandshake; }},
        {"DTR mode 3", [](DcbInfo& d) { d.fbCtlHndShake |= hndshake::kDtrModeMask; }},
        {"DTR on without modem lines", [](DcbInfo& d) { d.fbCtlHndShake |= hndshake::kDtrOn; }},
        {"reserved bit 2", [](DcbInfo& d) { d.fbCtlHndShake |= 0x04; }},
        {"DSR output handshake", [](DcbInfo& d) { d.fbCtlHndShake |= hndshake::kDsrOutput; }},
        {"DCD output handshake", [](DcbInfo& d) { d.fbCtlHndShake |= hndshake::kDcdOutput; }},
        {"DSR input sensitivity",
         [](DcbInfo& d) { d.fbCtlHndShake |= hndshake::kDsrInputSensitivity; }},
        {"CTS output handshake with RTS toggling on transmit",
         [](DcbInfo& d) {
             // The CTS handshake alone is accepted elsewhere in these tests; here it must not
             // carry the RTS toggle through with it.
             d.fbCtlHndShake |= hndshake::kCtsOutput;
             d.fbFlowReplace |= flow::kRtsToggle;
         }},
        {"RTS on without modem lines", [](DcbInfo& d) { d.fbFlowReplace |= flow::kRtsOn; }},
        {"RTS toggle on a pty", [](DcbInfo& d) { d.fbFlowReplace |= flow::kRtsToggle; }},
        {"null stripping", [](DcbInfo& d) { d.fbFlowReplace |= flow::kNullStripping; }},
        {"normal receive flow", [](DcbInfo& d) { d.fbFlowReplace &= ~flow::kFullDuplex; }},
        {"no read mode", [](DcbInfo& d) { d.fbTimeout &= ~timeout::kReadModeMask; }},
        {"hardware buffering", [](DcbInfo& d) { d.fbTimeout |= timeout::kBufferingEnabled; }},
        {"trigger level", [](DcbInfo& d) { d.fbTimeout |= timeout::kTrigger8; }},
        {"transmit load", [](DcbInfo& d) { d.fbTimeout |= timeout::kTxLoad16; }},
        {"error replacement other than NUL", [](DcbInfo& d) { d.bErrorReplacementChar = '?'; }},
        {"break replacement other than NUL", [](DcbInfo& d) { d.bBreakReplacementChar = '!'; }},
        {"read timeout between tenths", [](DcbInfo& d) { d.usReadTimeout = 100; }},
        {"read timeout above 25.5 s", [](DcbInfo& d) { d.usReadTimeout = 2559; }},
        {"XON of NUL", [](DcbInfo& d) { d.bXONChar = 0; }},
        {"XOFF of NUL", [](DcbInfo& d) { d.bXOFFChar = 0; }},
    };
    const Bytes before = query(fn::kGetDcbInfo, DcbInfo::kStorageSize);
    const termios termBefore = pty_->observed();
    for (const Case& c : cases) {
        // Decoded afresh from the first snapshot, so edits do not pile up from case to case.
        DcbInfo d = *decode<DcbInfo>(before);
        c.edit(d);
        EXPECT_EQ(setDcb(d), kInvalidParameter) << c.why;
    }
    // Compared once after all the cases: a change left behind by any refused set would show here,
    // in the driver's block or in the terminal's settings below.
    EXPECT_EQ(query(fn::kGetDcbInfo, DcbInfo::kStorageSize), before);
    const termios termAfter = pty_->observed();
    EXPECT_EQ(termAfter.c_iflag, termBefore.c_iflag);
    EXPECT_EQ(termAfter.c_cflag, termBefore.c_cflag);
    EXPECT_EQ(termAfter.c_cc[VMIN], termBefore.c_cc[VMIN]);
    EXPECT_EQ(termAfter.c_cc[VTIME], termBefore.c_cc[VTIME]);
}

// termios has no place for a write timeout, so these values must outlive the port. Only the port
// is replaced here; the same device_ is opened again.
TEST_F(TtyDcb, KeptFieldsLastAcrossOpens) {
    DcbInfo d = dcb();
    d.usWriteTimeout = 500;
    d.fbTimeout |= timeout::kWriteInfinite;
    ASSERT_EQ(setDcb(d), kOk);
    ASSERT_EQ(port_->close(), kOk);
    OpenResult again = device_->open();
    ASSERT_EQ(again.rc, kOk);
    // The new port takes the fixture's place, so dcb() below asks the second session and TearDown
    // closes it.
    port_ = std::move(again.port);
    const DcbInfo back = dcb();
    EXPECT_EQ(back.usWriteTimeout, 500);
    EXPECT_NE(back.fbTimeout & timeout::kWriteInfinite, 0);
}

TEST_F(TtyDcb, EnhancedModeIsNotSupported) {
    // Parentheses matter: Bytes(8, 0) is eight zeros, while braces would make two elements, 8 and
    // 0. As query prefills with 0xA5, the driver must have written all eight.
    EXPECT_EQ(query(fn::kGetEnhancedMode, EnhancedModeParams::kSize), Bytes(8, 0));
    // Each value is tried alone in the first byte with the other seven zero, so one acceptable
    // flag cannot hide another's refusal.
    for (const std::uint8_t flags : {enhanced::kEnabled, std::uint8_t{0x04}, std::uint8_t{0x20}}) {
        EXPECT_EQ(set(fn::kSetEnhancedMode, {flags, 0, 0, 0, 0, 0, 0, 0}), kInvalidParameter)
            << int{flags};
    }
    // The driver's own report bits are not requests.
    EXPECT_EQ(set(fn::kSetEnhancedMode, {0xC1, 0, 0, 0, 0, 0, 0, 0}), kOk);
}

} // namespace
} // namespace qpm::serial::tty::testing
