// A pseudo-terminal pair for the termios driver's tests: the driver opens the slave by its path,
// the test watches the same terminal through a slave descriptor of its own (opened first, so the
// driver's exclusive use does not keep it out) and plays the far end on the master.
#pragma once

#include "serial/packets.h"
#include "serial/port.h"
#include "tty/driver_session.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qpm::serial::tty::testing {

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
class PtyDriverTest : public DriverSession {
  protected:
    void SetUp() override;

    std::unique_ptr<PtyPair> pty_;
};

} // namespace qpm::serial::tty::testing
