// A driver session for the termios driver's tests, on whatever device a test names (a
// pseudo-terminal, the guest's UART, its USB serial adapter): the open, requests with packets
// of the program's lengths, and the close at the end of the test.
#pragma once

#include "serial/packets.h"
#include "serial/port.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qpm::serial::tty::testing {

using Bytes = std::vector<std::uint8_t>;

class DriverSession : public ::testing::Test {
  protected:
    void TearDown() override;

    // Opens a session on DEVICE, which the fixture keeps; a failed open fails the test.
    void openOn(std::unique_ptr<Device> device);
    // A request with a parameter packet and no data packet.
    std::uint32_t set(std::uint8_t function, const Bytes& parm);
    // A query's data packet of LENGTH bytes (filled with A5h before the call), checked to answer
    // EXPECTRC.
    Bytes query(std::uint8_t function, std::size_t length, std::uint32_t expectRc = kOk);
    DcbInfo dcb();
    std::uint32_t setDcb(const DcbInfo& d);

    std::unique_ptr<Device> device_;
    std::unique_ptr<Port> port_;
};

} // namespace qpm::serial::tty::testing
