// The device table: which driver stands behind "COM1".."COM4".
#pragma once

#include "dos/com_name.h"
#include "qpm/pmtypes.h"
#include "serial/port.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace qpm::dos {

// Installs the device behind COMn (n = 1..4); null means no device (DosOpen fails with 110).
void setDevice(int n, std::unique_ptr<serial::Device> device);
serial::Device* device(int n);
// The session behind an open handle, or null.
serial::Port* sessionOf(HFILE handle);
// Closes every open handle and removes every device.
void resetDevices();

} // namespace qpm::dos
