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

// The whole result of this thread's last DosOpen, DosClose or DosDevIOCtl: the code the caller
// got and the reason beside it, for the platform's own callers of those services (the probe):
//     if (DosDevIOCtl(handle, ...) != NO_ERROR) {
//         report(serial::describe(dos::lastResult()));   // "31 (no answer in 2000 ms)"
//     }
const serial::Result& lastResult();

} // namespace qpm::dos
