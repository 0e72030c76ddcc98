// The pyserial-based RFC 2217 server of tests/rfc2217/pyserial_server.py as a child process on
// 127.0.0.1, for as long as this object lives.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace qpm::serial::rfc2217::testing {

class PyserialServer {
  public:
    PyserialServer();
    ~PyserialServer();
    PyserialServer(const PyserialServer&) = delete;
    PyserialServer& operator=(const PyserialServer&) = delete;

    // Empty when the server runs; else why not.
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    // The terminal the server serves (its settings show what clients set) and the other end
    // of the pair (what clients send arrives there, what is written there reaches them).
    const std::string& served() const { return served_; }
    const std::string& peer() const { return peer_; }

  private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string served_;
    std::string peer_;
    std::string error_;
};

} // namespace qpm::serial::rfc2217::testing
