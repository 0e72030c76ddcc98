// The platform's command line: the machine's configuration, read before the program starts.
//
//   quorvel [--port COMn=URI]... [--trace] [--script FILE|-] [--help] [--version]
//           [QT-OPTION]...
#pragma once

#include "dos/com_name.h"
#include "options/port_uri.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qpm::options {

using PortMap = std::array<PortUri, dos::kPortCount>; // [0] is COM1

// COM1 = sim?peer=COM2, COM2 = sim?peer=COM1, COM3 = sim?loop, COM4 = none.
PortMap defaultPortMap();

struct Options {
    PortMap ports = defaultPortMap();
    bool trace = false;
    std::optional<std::string> script; // a file name, or "-" for standard input
    bool help = false;
    bool version = false;
    // Qt's own options (qt_options.h) as given, in their order, for the window.
    std::vector<std::string> qtOptions;
};

struct OptionsResult {
    std::optional<Options> options;
    std::string error; // set when `options` is empty: one line, without the program's name
};

// `args` excludes the program's name. A simulated port wired to a peer that does not name it
// back is refused when the operator gave it; a default one whose peer the operator rewired is
// left with its cable unplugged, so `--port COM1=tty:...` alone is a valid machine.
OptionsResult parseOptions(std::span<const std::string_view> args);

// The value of the option `name` at args[i], given as `--name VALUE` (then `i` moves on to the
// value) or `--name=VALUE`; empty when args[i] is not that option or its value is missing.
std::optional<std::string_view> optionValue(std::span<const std::string_view> args, std::size_t& i,
                                            std::string_view name);

// The text of --help, with the default port map.
std::string usageText();

} // namespace qpm::options
