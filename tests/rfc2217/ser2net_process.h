// ser2net serving a pseudo-terminal on 127.0.0.1 with its telnet(rfc2217) accepter, as a child
// process for as long as this object lives. The test holds the terminal open (so the terminal and
// its settings outlive ser2net's opens), watches its settings through the slave and plays the
// far end on the master.
#pragma once

#include "rfc2217/ser2net_daemon.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qpm::serial::rfc2217::testing {

class Ser2netTerminal {
  public:
    Ser2netTerminal();
    ~Ser2netTerminal();
    Ser2netTerminal(const Ser2netTerminal&) = delete;
    Ser2netTerminal& operator=(const Ser2netTerminal&) = delete;

    // Empty when ser2net runs; else why not.
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    int settings() const { return slave_; }
    const std::string& path() const { return path_; }
    int peer() const { return master_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::unique_ptr<Ser2netDaemon> daemon_;
    std::uint16_t port_ = 0;
    std::string error_;
};

} // namespace qpm::serial::rfc2217::testing
