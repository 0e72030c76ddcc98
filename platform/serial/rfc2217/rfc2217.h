// A remote serial port behind an RFC 2217 (Telnet Com Port Control) server.
#pragma once

#include "serial/port.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qpm::serial::rfc2217 {

// The port served at host:port; each Device::open connects afresh.
std::unique_ptr<Device> makeDevice(const std::string& host, std::uint16_t port);

} // namespace qpm::serial::rfc2217
