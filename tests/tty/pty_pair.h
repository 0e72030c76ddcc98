// A pseudo-terminal pair for the termios driver's tests: the driver opens the slave by its path,
// the test watches the same terminal through a slave descriptor of its own (opened first, so the
// driver's exclusive use does not keep it out) and plays the far end on the master.
#pragma once

#include "serial/packets.h"
#include "serial/port.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qpm::serial::tty::testing {

using Bytes = std::vector<std::uint8_t>;

class PtyPair {
  public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& path() const { return path_; }
    int master() const { return master_; }
    int observer() const { return observer_; }
    // The terminal's settings as another process sees them.
    termios observed() const;
    // Waits (bounded) until the slave has input to read, without reading it.
    bool slaveReadable() const;
    // Reads what the slave sent, waiting (bounded) for the first byte.
    Bytes readMaster(std::size_t most) const;
    void writeMaster(const Bytes& bytes) const;
    // The far end goes away: the slave is hung up.
    void closeMaster();

  private:
    int master_ = -1;
    int observer_ = -1;
    std::string path_;
};

// `stty -a -F path`, or nothing when stty cannot open the terminal (as a non-root user while the
// driver holds it for itself).
std::string sttyReport(const std::string& path);

// The output rate the kernel keeps for the terminal, arbitrary rates included (0 in a build
// without termios2).
std::uint32_t kernelRate(int fd);

// A driver session on a fresh pseudo-terminal.
class PtyDriverTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::uint32_t set(std::uint8_t function, const Bytes& parm);
    Bytes query(std::uint8_t function, std::size_t length, std::uint32_t expectRc = kOk);
    DcbInfo dcb();
    std::uint32_t setDcb(const DcbInfo& d);

    std::unique_ptr<PtyPair> pty_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Port> port_;
};

} // namespace qpm::serial::tty::testing
