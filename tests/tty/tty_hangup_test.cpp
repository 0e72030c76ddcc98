// A terminal that goes away while it is open: every request is a device failure, the session
// still closes, and nothing crashes.
#include "tty/pty_pair.h"

namespace qpm::serial::tty::testing {
namespace {

using TtyHangup = PtyDriverTest;

TEST_F(TtyHangup, RequestsOnAVanishedTerminalFailWithoutTouchingPackets) {
    pty_->closeMaster();
    for (const FunctionLayout& layout : allLayouts()) {
        Bytes parm(layout.parmMin, 0);
        Bytes data(layout.dataLength, 0xA5);
        const std::uint32_t rc = port_->ioctl(layout.function, parm, data);
        // Functions that need line hardware are refused before the terminal is asked.
        EXPECT_TRUE(rc == kDeviceFailure || rc == kBadCommand || rc == kInvalidParameter)
            << "function " << int{layout.function} << " rc " << rc;
        EXPECT_EQ(data, Bytes(layout.dataLength, 0xA5)) << "function " << int{layout.function};
    }
    query(fn::kGetBitRate, 2, kDeviceFailure);
    query(fn::kGetDcbInfo, DcbInfo::kStorageSize, kDeviceFailure);
    query(fn::kGetInQueue, 4, kDeviceFailure);
    EXPECT_EQ(set(fn::kTransmitImmediate, {'x'}), kDeviceFailure);
    EXPECT_EQ(set(fn::kSetBitRate, {0x80, 0x25}), kDeviceFailure);
    // The failure says what the kernel said.
    Bytes rate(2);
    const Result failed = port_->ioctl(fn::kGetBitRate, {}, rate);
    EXPECT_EQ(failed.code(), kDeviceFailure);
    EXPECT_EQ(failed.reason(), "Input/output error");
    EXPECT_EQ(port_->close(), kOk);
    port_.reset();
    // Opening it again finds no terminal to talk to.
    EXPECT_NE(device_->open().rc, kOk);
}

} // namespace
} // namespace qpm::serial::tty::testing
