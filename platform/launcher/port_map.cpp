/*
 * Makes one device per COM name from its parsed URI; ports with the same driver row get the same
 * shared slot.
 */
#include "launcher/port_map.h"

#include "dos/devices.h"
#include "options/port_drivers.h"

#include <algorithm>

namespace qpm::launcher {

InstalledPorts::InstalledPorts(const options::PortMap& map)
    : shared_(options::portDrivers().size()) {
    const auto rows = options::portDrivers();
    for (int n = 1; n <= dos::kPortCount; ++n) {
        const options::PortUri& uri = map[static_cast<std::size_t>(n - 1)];
        const auto row =
            static_cast<std::size_t>(std::ranges::find(rows, uri.driver) - rows.begin());
        // A driver absent from the table gives the end index, so at() throws.
        dos::setDevice(n, uri.driver->make(uri.settings, n, shared_.at(row)));
    }
}

InstalledPorts::~InstalledPorts() {
    dos::resetDevices();
}

} // namespace qpm::launcher
