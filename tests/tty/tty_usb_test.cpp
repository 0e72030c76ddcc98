// The termios driver on a USB serial adapter: Linux's ftdi_sio on QEMU's FT232, whose far end
// sends back whatever it receives. Built as its own program and run inside the emulator by
// tests/tty/qemu; the device is QV_TTY_USB (default /dev/ttyUSB0). The adapter is unplugged by
// the last test, so the tests run in the order written.
#include "serial/packets.h"
#include "serial/tty/tty.h"
#include "tty/driver_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace serial = qpm::serial;
using qpm::serial::decode;
using qpm::serial::tty::testing::Bytes;
using Clock = std::chrono::steady_clock;

std::string usbPath() {
    const char* path = std::getenv("QV_TTY_USB");
    return path != nullptr ? path : "/dev/ttyUSB0";
}

class UsbSerial : public qpm::serial::tty::testing::DriverSession {
  protected:
    void SetUp() override { openOn(serial::tty::makeDevice(usbPath())); }
    std::uint16_t received() {
        return decode<serial::RxQueue>(query(serial::fn::kGetInQueue, 4))->cch;
    }
    // Whether COUNT bytes come back from the far end within LIMIT.
    bool cameBack(std::uint16_t count, Clock::duration limit = std::chrono::seconds(10)) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (received() >= count) {
                return true;
            }
            ::poll(nullptr, 0, 20);
        }
        return false;
    }
};

// USB serial drivers have no stop of their own: the driver holds what 44h sends while 47h is
// in force, reports it as waiting, and sends it on 48h. With the write timeout infinite, 44h
// still returns at once.
TEST_F(UsbSerial, TheHoldHoldsAndReleases) {
    Bytes dcb = query(serial::fn::kGetDcbInfo, 11);
    dcb[6] |= serial::timeout::kWriteInfinite;
    ASSERT_EQ(set(serial::fn::kSetDcbInfo, dcb), serial::kOk);
    ASSERT_EQ(set(serial::fn::kStopTransmit, {}), serial::kOk);
    const auto before = Clock::now();
    ASSERT_EQ(set(serial::fn::kTransmitImmediate, {'Q', 0, 0, 0}), serial::kOk);
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(1));

    EXPECT_NE(query(serial::fn::kGetComStatus, 1)[0] & serial::com_status::kTxWaitXoffReceived, 0);
    EXPECT_NE(query(serial::fn::kGetTransmitStatus, 1)[0] & serial::tx_status::kTxQueueData, 0);
    EXPECT_EQ(decode<serial::RxQueue>(query(serial::fn::kGetOutQueue, 4))->cch, 1);
    // Held: nothing reaches the far end, so nothing comes back while we look (half a second,
    // some 500 character times at 9600 bit/s).
    EXPECT_FALSE(cameBack(1, std::chrono::milliseconds(500)));

    ASSERT_EQ(set(serial::fn::kStartTransmit, {}), serial::kOk);
    EXPECT_TRUE(cameBack(1));
    EXPECT_EQ(query(serial::fn::kGetComStatus, 1)[0] & serial::com_status::kTxWaitXoffReceived, 0);
    dcb[6] &= static_cast<std::uint8_t>(~serial::timeout::kWriteInfinite);
    EXPECT_EQ(set(serial::fn::kSetDcbInfo, dcb), serial::kOk);
}

// The adapter goes away while it is open (its USB device deauthorized in sysfs): every request
// fails with 31, the close is clean, and the port no longer opens.
TEST_F(UsbSerial, UnpluggedWhileOpen) {
    const std::string name = usbPath().substr(usbPath().rfind('/') + 1);
    ASSERT_EQ(set(serial::fn::kStartTransmit, {}), serial::kOk);
    {
        std::ofstream authorized("/sys/class/tty/" + name + "/device/../../authorized");
        ASSERT_TRUE(authorized.good());
        authorized << "0\n";
    }
    Bytes rate(2);
    EXPECT_EQ(port_->ioctl(serial::fn::kGetBitRate, {}, rate), serial::kDeviceFailure);
    EXPECT_EQ(set(serial::fn::kTransmitImmediate, {'x'}), serial::kDeviceFailure);
    EXPECT_EQ(port_->close(), serial::kOk);
    port_.reset();
    // udev is not there to remove the node: the kernel's devtmpfs does, once the port is gone.
    serial::OpenResult again{};
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    do {
        again = device_->open();
        if (again.rc == serial::kNoDevice) {
            break;
        }
        again.port.reset();
        ::poll(nullptr, 0, 50);
    } while (Clock::now() < deadline);
    EXPECT_EQ(again.rc, serial::kNoDevice);
}

} // namespace
