// The termios driver on a real UART driver: Linux's 8250 on a 16550A whose modem-control
// loopback (MCR LOOP) wires DTR to DSR, RTS to CTS and the transmitter to the receiver.
// Built as its own program and run inside the emulator by tests/tty/qemu; the device is
// QV_TTY_UART (default /dev/ttyS1).
#include "contract/driver_contract.h"
#include "serial/tty/tty.h"
#include "tty/driver_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// MCR LOOP, from the kernel's <asm-generic/termios.h>, which <termios.h> does not bring in.
#ifndef TIOCM_LOOP
#define TIOCM_LOOP 0x8000
#endif

#include <cstdlib>
#include <string>

namespace {

using qpm::serial::decode;
using qpm::serial::Device;
using qpm::serial::OpenResult;
namespace serial = qpm::serial;
using qpm::serial::tty::testing::Bytes;

std::string uartPath() {
    const char* path = std::getenv("QV_TTY_UART");
    return path != nullptr ? path : "/dev/ttyS1";
}

// Holds the UART open with its loopback on for as long as the device lives: the 8250 driver
// keeps MCR LOOP while any descriptor has the port open.
class LoopbackUart final : public Device {
  public:
    LoopbackUart() : path_(uartPath()), inner_(serial::tty::makeDevice(path_)) {
        holder_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        int loop = TIOCM_LOOP;
        if (holder_ < 0 || ::ioctl(holder_, TIOCMBIS, &loop) != 0) {
            ADD_FAILURE() << "cannot put " << path_ << " into loopback";
        }
    }
    ~LoopbackUart() override {
        if (holder_ >= 0) {
            int loop = TIOCM_LOOP;
            (void)::ioctl(holder_, TIOCMBIC, &loop);
            ::close(holder_);
        }
    }
    OpenResult open() override { return inner_->open(); }
    int holder() const { return holder_; }

  private:
    std::string path_;
    std::unique_ptr<Device> inner_;
    int holder_ = -1;
};

struct TtyOnUart {
    static std::unique_ptr<Device> makeDevice() { return std::make_unique<LoopbackUart>(); }
    // DCD follows OUT2 in the 16550's loopback, which the 8250 driver holds on for its IRQ.
    static constexpr bool kModemLoopback = false;
    static constexpr bool kLineSettings = true;
    static constexpr bool kLineHardware = true;
};

class Uart : public qpm::serial::tty::testing::DriverSession {
  protected:
    void SetUp() override {
        auto uart = std::make_unique<LoopbackUart>();
        uart_ = uart.get();
        openOn(std::move(uart));
    }
    termios observed() const {
        termios t{};
        EXPECT_EQ(::tcgetattr(uart_->holder(), &t), 0);
        return t;
    }
    // The loopback brings every sent byte back: wait (bounded, ROUNDS of 50 ms) until it has
    // arrived.
    bool echoed(std::size_t count, int rounds = 200) const {
        for (int i = 0; i < rounds; ++i) {
            int n = 0;
            if (::ioctl(uart_->holder(), FIONREAD, &n) == 0 && n >= static_cast<int>(count)) {
                return true;
            }
            pollfd pfd{uart_->holder(), POLLIN, 0};
            ::poll(&pfd, 1, 50);
        }
        return false;
    }

    LoopbackUart* uart_ = nullptr; // the fixture's device
};

TEST_F(Uart, TakesFramingNoPseudoTerminalCan) {
    struct Case {
        Bytes parm;
        tcflag_t size, parity;
        bool cstopb;
    };
    for (const Case& c :
         {Case{{7, serial::parity::kEven, serial::stop_bits::kTwo}, CS7, PARENB, true},
          Case{{5, serial::parity::kNone, serial::stop_bits::kOneAndHalf}, CS5, 0, true},
          Case{{6, serial::parity::kMark, serial::stop_bits::kOne},
               CS6,
               PARENB | CMSPAR | PARODD,
               false},
          Case{
              {8, serial::parity::kSpace, serial::stop_bits::kOne}, CS8, PARENB | CMSPAR, false}}) {
        ASSERT_EQ(set(serial::fn::kSetLineCtrl, c.parm), serial::kOk) << int{c.parm[0]};
        const termios t = observed();
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
        Bytes expect = c.parm;
        expect.push_back(0);
        EXPECT_EQ(query(serial::fn::kGetLineCtrl, 4), expect);
    }
}

TEST_F(Uart, DtrAndRtsComeBackAsDsrAndCts) {
    struct Case {
        std::uint8_t on, off, output, input;
    };
    for (const Case c :
         {Case{0x03, 0xFF, 0x03, serial::modem_in::kCts | serial::modem_in::kDsr},
          Case{0x00, 0xFD, 0x01, serial::modem_in::kDsr}, Case{0x00, 0xFE, 0x00, 0x00},
          Case{0x02, 0xFF, 0x02, serial::modem_in::kCts}}) {
        const std::array<std::uint8_t, 2> masks = {c.on, c.off};
        std::array<std::uint8_t, 2> errorWord{};
        // Issued twice, as the program does, each time with the same masks.
        ASSERT_EQ(port_->ioctl(serial::fn::kSetModemCtrl, masks, errorWord), serial::kOk);
        ASSERT_EQ(port_->ioctl(serial::fn::kSetModemCtrl, masks, errorWord), serial::kOk);
        EXPECT_EQ(query(serial::fn::kGetModemOutput, 1)[0], c.output);
        EXPECT_EQ(query(serial::fn::kGetModemInput, 1)[0] &
                      (serial::modem_in::kCts | serial::modem_in::kDsr),
                  c.input);
    }
}

// qemu's 16550A raises no modem-status interrupt in loopback, so only the data counters move
// there: a byte sent comes back received.
TEST_F(Uart, CountersFeedTheEventWordAndClearOnRead) {
    query(serial::fn::kGetComEvent, 2); // start from nothing
    query(serial::fn::kGetComError, 2);
    ASSERT_EQ(set(serial::fn::kTransmitImmediate, {'Z'}), serial::kOk);
    ASSERT_TRUE(echoed(1));
    ASSERT_EQ(::tcdrain(uart_->holder()), 0);
    const auto event = decode<serial::ComEvent>(query(serial::fn::kGetComEvent, 2))->usComEvent;
    EXPECT_EQ(event, serial::com_event::kCharReceived | serial::com_event::kLastCharSent);
    EXPECT_EQ(decode<serial::ComEvent>(query(serial::fn::kGetComEvent, 2))->usComEvent, 0);
    EXPECT_EQ(decode<serial::ComError>(query(serial::fn::kGetComError, 2))->usComError, 0);
    const auto in = decode<serial::RxQueue>(query(serial::fn::kGetInQueue, 4));
    EXPECT_EQ(in->cch, 1);
}

TEST_F(Uart, TransmitterEmptiesAfterSending) {
    ASSERT_EQ(set(serial::fn::kTransmitImmediate, {'a'}), serial::kOk);
    ASSERT_TRUE(echoed(1));
    ASSERT_EQ(::tcdrain(uart_->holder()), 0);
    EXPECT_EQ(query(serial::fn::kGetTransmitStatus, 1)[0] & serial::tx_status::kTxBusy, 0);
}

// 47h holds the byte of 44h in the driver, on a UART too (the serial core's stop holds what the
// kernel already had as well); 44h returns at once even with the write timeout infinite, and
// 48h lets the byte go round the loopback.
TEST_F(Uart, TheHoldHoldsTransmitImmediately) {
    Bytes dcb = query(serial::fn::kGetDcbInfo, 11);
    dcb[6] |= serial::timeout::kWriteInfinite;
    ASSERT_EQ(set(serial::fn::kSetDcbInfo, dcb), serial::kOk);
    ASSERT_EQ(set(serial::fn::kStopTransmit, {}), serial::kOk);
    ASSERT_EQ(set(serial::fn::kTransmitImmediate, {'H'}), serial::kOk);
    EXPECT_NE(query(serial::fn::kGetComStatus, 1)[0] & serial::com_status::kImmediateWaiting, 0);
    EXPECT_NE(query(serial::fn::kGetTransmitStatus, 1)[0] & serial::tx_status::kImmediateWaiting,
              0);
    EXPECT_EQ(decode<serial::RxQueue>(query(serial::fn::kGetOutQueue, 4))->cch, 1);
    EXPECT_FALSE(echoed(1, 10)) << "sent while held"; // half a second: 500 characters at 9600
    ASSERT_EQ(set(serial::fn::kStartTransmit, {}), serial::kOk);
    EXPECT_TRUE(echoed(1));
    EXPECT_EQ(query(serial::fn::kGetComStatus, 1)[0] & serial::com_status::kImmediateWaiting, 0);
    dcb[6] &= static_cast<std::uint8_t>(~serial::timeout::kWriteInfinite);
    EXPECT_EQ(set(serial::fn::kSetDcbInfo, dcb), serial::kOk);
}

TEST_F(Uart, BreakOnAndOffAreTaken) {
    EXPECT_EQ(query(serial::fn::kSetBreakOn, 1).size(), 1u);
    EXPECT_EQ(query(serial::fn::kGetLineCtrl, 4)[3], 1);
    EXPECT_NE(query(serial::fn::kGetComStatus, 1)[0] & serial::com_status::kTxWaitBreak, 0);
    query(serial::fn::kSetBreakOff, 1);
    EXPECT_EQ(query(serial::fn::kGetLineCtrl, 4)[3], 0);
}

TEST_F(Uart, RateRangeComesFromTheUartClock) {
    const auto ext = *decode<serial::QryExBitRate>(query(serial::fn::kExtGetBitRate, 12));
    EXPECT_EQ(ext.MinimumBitRate, 2); // 115200 / 65535, rounded up
    EXPECT_EQ(ext.MaxBitRate, 57600); // divisor 2: 115200 itself does not fit the packet
    EXPECT_EQ(set(serial::fn::kSetBitRate, {0x01, 0x00}), serial::kInvalidParameter);
}

// The 8250 driver keeps any rate it is asked for in termios and runs the nearest its divisor
// gives: 50000 would run at 57600. The driver refuses it and leaves the rate alone.
TEST_F(Uart, RatesTheDivisorCannotMakeAreRefused) {
    ASSERT_EQ(set(serial::fn::kSetBitRate, {0x80, 0x25}), serial::kOk);               // 9600
    EXPECT_EQ(set(serial::fn::kSetBitRate, {0x50, 0xC3}), serial::kInvalidParameter); // 50000
    EXPECT_EQ(decode<serial::BitRate>(query(serial::fn::kGetBitRate, 2))->usBitRate, 9600);
    const termios t = observed();
    EXPECT_EQ(::cfgetospeed(&t), B9600);
}

} // namespace

namespace qpm::serial::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(TtyOnUart, DriverContract, ::testing::Types<TtyOnUart>);
}
