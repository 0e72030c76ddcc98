// The machine's serial ports: builds the device behind each COM name, by the row of its driver,
// and installs it in the device table for as long as this object lives.
#pragma once

#include "options/options.h"
#include "serial/driver_row.h"

#include <memory>
#include <vector>

namespace qpm::launcher {

class InstalledPorts {
  public:
    explicit InstalledPorts(const options::PortMap& map);
    ~InstalledPorts(); // empties the device table before the drivers' shared state goes
    InstalledPorts(const InstalledPorts&) = delete;
    InstalledPorts& operator=(const InstalledPorts&) = delete;

  private:
    // One per row of options::portDrivers(), in its order.
    std::vector<std::unique_ptr<serial::SharedByPorts>> shared_;
};

} // namespace qpm::launcher
