// DosRead and DosWrite: the data path of an open port, beside its control functions.
#include "dos/data_path.h"

#include "dos/devices.h"
#include "qpm/pmdos.h"

#include <span>

namespace qpm::dos {

// Also empty once the operator has cancelled requests, since WatchedPort then skips the driver.
std::optional<serial::LineCounters> lineCounters(HFILE handle) {
    serial::Port* port = sessionOf(handle);
    return port != nullptr ? port->counters() : std::nullopt;
}

} // namespace qpm::dos

using namespace qpm;

// The count is zeroed before any check, so a refused read reports 0 bytes. The code does not pass
// through answer(), so lastResult() still describes the last open, close or control request.
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    if (pcbActual != nullptr) {
        *pcbActual = 0;
    }
    serial::Port* port = dos::sessionOf(hFile);
    if (port == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    // A null buffer passes only with length 0, as an empty span; the count pointer is required
    // even then.
    if ((pBuffer == nullptr && cbRead != 0) || pcbActual == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::size_t got = 0;
    const APIRET rc = port->read(std::span(static_cast<std::uint8_t*>(pBuffer), cbRead), got);
    *pcbActual = static_cast<ULONG>(got);
    return rc;
}

// Checks run in DosRead's order: a closed handle with a null buffer answers 6, not 87.
APIRET DosWrite(HFILE hFile, PVOID pBuffer, ULONG cbWrite, PULONG pcbActual) {
    if (pcbActual != nullptr) {
        *pcbActual = 0;
    }
    serial::Port* port = dos::sessionOf(hFile);
    if (port == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    if ((pBuffer == nullptr && cbWrite != 0) || pcbActual == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::size_t written = 0;
    const APIRET rc =
        port->write(std::span(static_cast<const std::uint8_t*>(pBuffer), cbWrite), written);
    *pcbActual = static_cast<ULONG>(written);
    return rc;
}
