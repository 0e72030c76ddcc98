// The RFC 2217 driver's row among the drivers (serial/driver_row.h): `rfc2217://HOST:PORT`.
#pragma once

#include "serial/driver_row.h"

#include <cstdint>
#include <string>

namespace qpm::serial::rfc2217 {

struct UriSettings {
    std::string host;          // name or address, IPv6 without its brackets
    std::uint16_t tcpPort = 0; // 1 to 65535
};

extern const DriverRow kRegistration;

} // namespace qpm::serial::rfc2217
