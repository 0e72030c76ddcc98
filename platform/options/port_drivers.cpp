// A new driver adds its row here (and its library to this folder's CMakeLists.txt).
#include "options/port_drivers.h"

#include "options/no_port.h"
#include "serial/rfc2217/registration.h"
#include "serial/sim/registration.h"
#include "serial/tty/registration.h"

#include <array>

namespace qpm::options {

std::span<const serial::DriverRow* const> portDrivers() {
    static constexpr std::array<const serial::DriverRow*, 4> kRows{
        &serial::sim::kRegistration,
        &kNoPort,
        &serial::tty::kRegistration,
        &serial::rfc2217::kRegistration,
    };
    return kRows;
}

} // namespace qpm::options
