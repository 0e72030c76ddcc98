/*
 * Builds the device for each entry of a port map and puts it in the device table under its COM
 * number, map[0] being COM1; the destructor empties the table again.
 */
#include "launcher/port_map.h"

#include "dos/devices.h"
#include "serial/rfc2217/rfc2217.h"
#include "serial/tty/tty.h"

namespace qpm::launcher {
namespace {

std::unique_ptr<serial::Device> makeDevice(serial::sim::Bench& bench, int number,
                                           const PortUri& uri) {
    switch (uri.kind) {
    case PortUri::Kind::kNone:
        return nullptr;
    case PortUri::Kind::kSim:
        return bench.makeDevice(number, uri.sim);
    case PortUri::Kind::kTty:
        return serial::tty::makeDevice(uri.path);
    case PortUri::Kind::kRfc2217:
        return serial::rfc2217::makeDevice(uri.host, uri.tcpPort);
    }
    // Reached only by a value that is none of the enumerators.
    return nullptr;
}

} // namespace

InstalledPorts::InstalledPorts(const PortMap& map) {
    for (int n = 1; n <= dos::kPortCount; ++n) {
        // The simulated ports come from one shared bench, which is told each port's number; a
        // `none` entry installs a null device.
        dos::setDevice(n, makeDevice(bench_, n, map[static_cast<std::size_t>(n - 1)]));
    }
}

InstalledPorts::~InstalledPorts() {
    dos::resetDevices();
}

} // namespace qpm::launcher
