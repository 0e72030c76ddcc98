// What stands behind one COM name, as written on the command line (`--port COMn=URI`): the
// driver whose row (serial/driver_row.h) reads the URI, and that driver's own settings.
//
// The parser is pure (text in, description or message out) so it can be tested and fuzzed
// without building a device; the launcher's port map turns a description into a device.
#pragma once

#include "options/no_port.h"
#include "serial/driver_row.h"

#include <any>
#include <optional>
#include <string>
#include <string_view>

namespace qpm::options {

struct PortUri {
    const serial::DriverRow* driver = &kNoPort;
    std::any settings; // of the type `driver` reads and writes
};

struct PortUriResult {
    std::optional<PortUri> uri;
    std::string error; // set when `uri` is empty: what is wrong, without the URI itself
};

// Each driver of portDrivers() in turn is asked whether `text` is its URI: `none`,
// `sim[?PARAM[&PARAM]...]`, `tty:PATH` or a bare absolute path, `rfc2217://HOST:PORT`.
PortUriResult parsePortUri(std::string_view text);

// The canonical text of `uri`; parsing it gives `uri` back.
std::string formatPortUri(const PortUri& uri);

// What the driver knows of the port's other end (kUnknown where it cannot know).
serial::Wiring wiringOf(const PortUri& uri);

// The COM names as the drivers' URIs read and write them.
const serial::PortNames& portNames();

} // namespace qpm::options
