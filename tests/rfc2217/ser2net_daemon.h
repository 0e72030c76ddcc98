// ser2net (Debian's) as a child process for as long as this object lives: a telnet(rfc2217)
// accepter on 127.0.0.1 for each device it is given, each on a TCP port of its own, the device
// at 9600 8N1 without modem lines. The tests and the benchmarks start it alike; it needs
// nothing of GoogleTest.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qpm::serial::rfc2217::testing {

class Ser2netDaemon {
  public:
    // Returns once the last accepter listens, and `settle` later: the check that it listens is a
    // connection too, and ser2net must be done with it before a client's connection is served.
    Ser2netDaemon(const std::vector<std::string>& devices, std::chrono::milliseconds settle);
    ~Ser2netDaemon();
    Ser2netDaemon(const Ser2netDaemon&) = delete;
    Ser2netDaemon& operator=(const Ser2netDaemon&) = delete;

    // Empty when ser2net runs; else why not.
    const std::string& error() const { return error_; }
    // The TCP port of the i-th device.
    std::uint16_t port(std::size_t i) const { return ports_[i]; }
    std::size_t size() const { return ports_.size(); }

  private:
    std::string dir_;
    std::vector<std::uint16_t> ports_;
    pid_t pid_ = -1;
    std::string error_;
};

} // namespace qpm::serial::rfc2217::testing
