// The simulated ports' row among the drivers (serial/driver_row.h): `sim`, `sim?loop`,
// `sim?peer=COMm`, each with `fail=` rules; the settings are a serial::sim::Options.
#pragma once

#include "serial/driver_row.h"

namespace qpm::serial::sim {

extern const DriverRow kRegistration;

} // namespace qpm::serial::sim
