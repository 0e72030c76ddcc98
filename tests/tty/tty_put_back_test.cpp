// The termios driver's put-back: when the kernel takes a request only in part, the driver writes
// the settings it read before back, so a refused request changes nothing. A pseudo-terminal is
// such a kernel: it takes the stop bits and the flow control it is told, but forces 8 data bits
// without parity and has no RS-485 mode. Each case asks for something the pty takes beside
// something it does not, and checks the terminal right after the refusal.
#include "tty/pty_pair.h"

#include <termios.h>

#include <functional>

namespace qpm::serial::tty::testing {
namespace {

using TtyPutBack = PtyDriverTest;

TEST_F(TtyPutBack, ARequestTheKernelTakesOnlyInPartLeavesTheTerminalAsItWas) {
    struct Case {
        const char* why;
        std::function<std::uint32_t()> request;
    };
    const Case cases[] = {
        {"7 data bits and even parity (refused) with two stop bits (taken)",
         [this] {
             return set(fn::kSetLineCtrl, {7, parity::kEven, stop_bits::kTwo, 0});
         }},
        {"odd parity (refused) with two stop bits (taken)",
         [this] {
             return set(fn::kSetLineCtrl, {8, parity::kOdd, stop_bits::kTwo, 0});
         }},
        {"RTS toggle (no RS-485 on a pty) with XON/XOFF flow control (taken)",
         [this] {
             DcbInfo d = dcb();
             d.fbFlowReplace = static_cast<std::uint8_t>((d.fbFlowReplace & ~flow::kRtsModeMask) |
                                                         flow::kRtsToggle | flow::kAutoTransmit |
                                                         flow::kAutoReceive);
             return setDcb(d);
         }},
    };
    // From one stop bit and no flow control, and again from two stop bits with flow control, so
    // that neither state can be the one a lost put-back happens to leave.
    const auto twoStopBitsAndFlow = [this] {
        ASSERT_EQ(set(fn::kSetLineCtrl, {8, parity::kNone, stop_bits::kTwo, 0}), kOk);
        DcbInfo d = dcb();
        d.fbFlowReplace |= flow::kAutoTransmit | flow::kAutoReceive;
        ASSERT_EQ(setDcb(d), kOk);
    };
    for (int start = 0; start < 2; ++start) {
        if (start == 1) {
            twoStopBitsAndFlow();
        }
        for (const Case& c : cases) {
            const termios before = pty_->observed();
            const Bytes line = query(fn::kGetLineCtrl, LineControl::kSize);
            const Bytes block = query(fn::kGetDcbInfo, DcbInfo::kStorageSize);
            EXPECT_EQ(c.request(), kInvalidParameter) << c.why;
            const termios after = pty_->observed();
            EXPECT_EQ(after.c_cflag, before.c_cflag) << c.why << ", start " << start;
            EXPECT_EQ(after.c_iflag, before.c_iflag) << c.why << ", start " << start;
            EXPECT_EQ(query(fn::kGetLineCtrl, LineControl::kSize), line) << c.why;
            EXPECT_EQ(query(fn::kGetDcbInfo, DcbInfo::kStorageSize), block) << c.why;
        }
    }
}

} // namespace
} // namespace qpm::serial::tty::testing
