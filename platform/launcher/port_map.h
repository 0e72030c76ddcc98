// The machine's serial ports: builds the device behind each COM name and installs it in the
// device table for as long as this object lives.
#pragma once

#include "launcher/options.h"
#include "serial/sim/sim.h"

namespace qpm::launcher {

class InstalledPorts {
  public:
    explicit InstalledPorts(const PortMap& map);
    ~InstalledPorts(); // empties the device table before the simulated bench goes
    InstalledPorts(const InstalledPorts&) = delete;
    InstalledPorts& operator=(const InstalledPorts&) = delete;

  private:
    serial::sim::Bench bench_;
};

} // namespace qpm::launcher
