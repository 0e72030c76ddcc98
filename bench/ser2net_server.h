// ser2net serving a pseudo-terminal with its RFC 2217 accepter on 127.0.0.1, for as long as this
// object lives.
#pragma once

#include "pty.h"

#include "rfc2217/ser2net_daemon.h"
#include "serial/port.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvbench {

class Ser2net {
  public:
    // Serves `ports` pseudo-terminals, each on a TCP port of its own.
    explicit Ser2net(int ports = 1);
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    // Empty when the server runs; else why not.
    const std::string& error() const { return error_; }
    std::uint16_t port(std::size_t i = 0) const { return daemon_->port(i); }
    std::size_t size() const { return daemon_ ? daemon_->size() : 0; }
    // pyserial waits for an answer to each control-line change, which ser2net gives only for a
    // device with modem lines; ign_set_control is its own setting for such servers.
    std::string url(std::size_t i = 0) const {
        return "rfc2217://127.0.0.1:" + std::to_string(port(i)) + "?ign_set_control";
    }

  private:
    std::vector<std::unique_ptr<Pty>> ptys_;
    // Declared after the terminals: ser2net ends before they close.
    std::unique_ptr<qpm::serial::rfc2217::testing::Ser2netDaemon> daemon_;
    std::string error_;
};

// The one server a benchmark executable shares, started on first use.
Ser2net& sharedSer2net();

// The RFC 2217 driver's port on the shared server; null with `why` set when the server did not
// start or the driver cannot connect.
std::unique_ptr<qpm::serial::Port> openDriverOnSharedSer2net(std::string& why);

// Opens `device`, a port behind the server; ser2net takes its device back at its own pace after
// a client leaves, so a few bounded tries. Null when every try failed.
std::unique_ptr<qpm::serial::Port> openWhenFree(qpm::serial::Device& device);

} // namespace qvbench
