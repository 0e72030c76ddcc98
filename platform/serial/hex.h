// Hex text of packet bytes, as the request trace and diagnostics show them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qpm::serial {

// Lower-case pairs without separators; "-" when there are no bytes.
std::string hexOrDash(std::span<const std::uint8_t> bytes);

// Upper-case, at least two digits: "0A", "6D", "1FF".
std::string hexCode(std::uint32_t value);

} // namespace qpm::serial
