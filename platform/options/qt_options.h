// Qt's own command-line options (-style, -platform, -display, ...), which the window takes: the
// platform's options leave them to Qt when a window opens, and refuse them for a run that opens
// none, where they would be dropped without a word.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace qpm::options {

struct QtOption {
    std::size_t count = 0;     // the arguments it takes from args[i] on: 1 or 2; 0: no Qt option
    bool valueMissing = false; // it takes a value, and args[i] is the last argument
};

QtOption qtOptionAt(std::span<const std::string_view> args, std::size_t i);

// The line of --help that says so.
extern const std::string_view kQtOptionsUsage;

} // namespace qpm::options
