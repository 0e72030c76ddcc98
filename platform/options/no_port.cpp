/*
 * Supplies the driver row for a COM name with nothing behind it; its parser takes only the exact
 * word, and its maker answers a null device.
 */
#include "options/no_port.h"

namespace qpm::options {
namespace {

constexpr std::string_view kName = "none";

std::optional<serial::DriverUri> parse(std::string_view text, const serial::PortNames&) {
    if (text != kName) {
        return std::nullopt;
    }
    return serial::DriverUri{};
}

std::string format(const std::any&, const serial::PortNames&) {
    return std::string(kName);
}

// Nothing stands behind the name, so nothing is wired to it.
serial::Wiring wiring(const std::any&) {
    return {serial::Wiring::Kind::kUnplugged, 0};
}

std::unique_ptr<serial::Device> make(const std::any&, int,
                                     std::unique_ptr<serial::SharedByPorts>&) {
    return nullptr;
}

} // namespace

// The null unplug is never reached from checkCables, which calls it only for a peer wiring.
const serial::DriverRow kNoPort{
    .scheme = kName,
    .form = kName,
    .usage = "  none                      no device\n",
    .parse = &parse,
    .format = &format,
    .make = &make,
    .wiring = &wiring,
    .unplug = nullptr,
    .cannotReadBack = {},
};

} // namespace qpm::options
