// What stands behind one COM name, as written on the command line (`--port COMn=URI`).
//
// The parser is pure (text in, description or message out) so it can be tested and fuzzed
// without building a device; port_map.h turns a description into a device.
#pragma once

#include "serial/sim/sim.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qpm::launcher {

struct PortUri {
    enum class Kind { kNone, kSim, kTty, kRfc2217 };
    Kind kind = Kind::kNone;
    serial::sim::Options sim;  // kSim: wiring, peer and injected failures
    std::string path;          // kTty: the device node
    std::string host;          // kRfc2217: name or address, IPv6 without its brackets
    std::uint16_t tcpPort = 0; // kRfc2217
};

struct PortUriResult {
    std::optional<PortUri> uri;
    std::string error; // set when `uri` is empty: what is wrong, without the URI itself
};

// Accepts `none`, `sim[?PARAM[&PARAM]...]` with PARAM `peer=COMm`, `loop` or
// `fail=FN[:RC][,FN[:RC]...]`, `tty:PATH`, a bare absolute path, and `rfc2217://HOST:PORT`.
PortUriResult parsePortUri(std::string_view text);

// The canonical text of `uri`; parsing it gives `uri` back.
std::string formatPortUri(const PortUri& uri);

} // namespace qpm::launcher
