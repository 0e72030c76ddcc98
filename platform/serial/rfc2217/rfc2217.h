// A remote serial port behind an RFC 2217 (Telnet Com Port Control) server.
#pragma once

#include "serial/port.h"
#include "serial/rfc2217/clock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qpm::serial::rfc2217 {

// The port served at host:port; each Device::open connects afresh.
std::unique_ptr<Device> makeDevice(const std::string& host, std::uint16_t port);

// The same with the clock every wait goes through and the time each may take (for tests).
std::unique_ptr<Device> makeDevice(const std::string& host, std::uint16_t port,
                                   std::shared_ptr<Clock> clock, Timing timing);

} // namespace qpm::serial::rfc2217
