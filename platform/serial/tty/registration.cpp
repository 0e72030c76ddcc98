#include "serial/tty/registration.h"

#include "serial/tty/tty.h"

namespace qpm::serial::tty {
namespace {

using uri::failure;
using uri::quoted;

constexpr std::string_view kPrefix = "tty:";

DriverUri parsePath(std::string_view path) {
    if (path.empty()) {
        return failure("no device path after tty: (e.g. tty:/dev/ttyUSB0)");
    }
    // A blank at either end is almost always a slip of quoting (`tty: /dev/ttyS0`), and opening
    // " /dev/ttyS0" would fail with a puzzling "no such device"; blanks inside are taken as given.
    constexpr std::string_view kBlanks = " \t\n\r\v\f";
    if (kBlanks.find(path.front()) != std::string_view::npos ||
        kBlanks.find(path.back()) != std::string_view::npos) {
        return failure("device path " + quoted(path) +
                       " begins or ends with white space (give the path without it)");
    }
    return {UriSettings{std::string(path)}, {}};
}

std::optional<DriverUri> parse(std::string_view text, const PortNames&) {
    if (text.starts_with(kPrefix)) {
        return parsePath(text.substr(kPrefix.size()));
    }
    if (text.starts_with('/')) {
        return parsePath(text);
    }
    return std::nullopt;
}

std::string format(const std::any& settings, const PortNames&) {
    return std::string(kPrefix) + std::any_cast<const UriSettings&>(settings).path;
}

std::unique_ptr<Device> make(const std::any& settings, int, std::unique_ptr<SharedByPorts>&) {
    return makeDevice(std::any_cast<const UriSettings&>(settings).path);
}

} // namespace

const DriverRow kRegistration{
    .scheme = "tty",
    .form = "tty:PATH",
    .usage = "  tty:PATH, /PATH           a local serial device\n",
    .parse = &parse,
    .format = &format,
    .make = &make,
    .wiring = nullptr,
    .unplug = nullptr,
    .cannotReadBack = {},
};

} // namespace qpm::serial::tty
