/*
 * Opens a device as a port, sends it ioctl requests and closes it after the test. openOn has to
 * succeed first, since set and query go straight through port_. dcb and setDcb convert packets on
 * top of those two.
 */
#include "tty/driver_session.h"

namespace qpm::serial::tty::testing {

void DriverSession::TearDown() {
    // A test whose open failed has no port to close.
    if (port_) {
        EXPECT_EQ(port_->close(), kOk);
    }
}

void DriverSession::openOn(std::unique_ptr<Device> device) {
    device_ = std::move(device);
    OpenResult opened = device_->open();
    ASSERT_EQ(opened.rc, kOk);
    port_ = std::move(opened.port);
}

std::uint32_t DriverSession::set(std::uint8_t function, const Bytes& parm) {
    return port_->ioctl(function, parm, {});
}

Bytes DriverSession::query(std::uint8_t function, std::size_t length, std::uint32_t expectRc) {
    Bytes data(length, 0xA5);
    EXPECT_EQ(port_->ioctl(function, {}, data), expectRc) << "function " << int{function};
    return data;
}

DcbInfo DriverSession::dcb() {
    return *decode<DcbInfo>(query(fn::kGetDcbInfo, DcbInfo::kStorageSize));
}

std::uint32_t DriverSession::setDcb(const DcbInfo& d) {
    Bytes parm(DcbInfo::kStorageSize, 0);
    encode(d, parm);
    return set(fn::kSetDcbInfo, parm);
}

} // namespace qpm::serial::tty::testing
