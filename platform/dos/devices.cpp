// DosOpen, DosClose and DosDevIOCtl over the device table and the table of open handles.
#include "dos/devices.h"

#include "dos/handle_table.h"
#include "dos/trace_sink.h"
#include "dos/traced_port.h"
#include "dos/watched_request.h"
#include "qpm/devioctl.h"
#include "qpm/pmdos.h"
#include "serial/hex.h"

#include <map>

namespace qpm::dos {

namespace {

struct Machine {
    std::array<std::unique_ptr<serial::Device>, kPortCount> devices;
    std::map<HFILE, std::unique_ptr<TracedPort>> handles;
    HFILE lastHandle = 0; // never reused within the process
    TraceSink* trace = nullptr;
};

Machine& machine() {
    static Machine m;
    return m;
}

TraceSink* currentSink() {
    return machine().trace;
}

void trace(const std::string& line) {
    if (TraceSink* sink = currentSink()) {
        sink->traceLine(line);
    }
}

APIRET openPort(std::string_view name, PHFILE phf) {
    const ComNameResult port = parseComName(name);
    serial::Device* dev = port.error ? nullptr : device(port.number);
    if (dev == nullptr) {
        return ERROR_OPEN_FAILED;
    }
    serial::OpenResult opened = openWatched(*dev);
    if (opened.rc != serial::kOk) {
        return opened.rc;
    }
    if (!opened.port) {
        return ERROR_GEN_FAILURE; // a driver that claims success without a session
    }
    Machine& m = machine();
    const HFILE handle = ++m.lastHandle;
    m.handles.emplace(handle, std::make_unique<TracedPort>(
                                  std::move(opened.port), formatComName(port.number), currentSink));
    *phf = handle;
    return NO_ERROR;
}

TracedPort* portOf(HFILE handle) {
    auto& handles = machine().handles;
    const auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second.get();
}

} // namespace

serial::Port* sessionOf(HFILE handle) {
    return portOf(handle);
}

void setDevice(int n, std::unique_ptr<serial::Device> dev) {
    if (n >= 1 && n <= kPortCount) {
        machine().devices[static_cast<std::size_t>(n - 1)] = std::move(dev);
    }
}

serial::Device* device(int n) {
    if (n < 1 || n > kPortCount) {
        return nullptr;
    }
    return machine().devices[static_cast<std::size_t>(n - 1)].get();
}

void closeAllHandles() {
    machine().handles.clear();
}

void resetDevices() {
    closeAllHandles();
    for (auto& dev : machine().devices) {
        dev.reset();
    }
}

void setTraceSink(TraceSink* sink) {
    machine().trace = sink;
}

} // namespace qpm::dos

using namespace qpm;

APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG /*cbFile*/,
               ULONG /*ulAttribute*/, ULONG /*fsOpenFlags*/, ULONG /*fsOpenMode*/,
               PVOID /*peaop2*/) {
    const std::string_view name = pszFileName != nullptr ? pszFileName : "-";
    const APIRET rc = pszFileName == nullptr || phf == nullptr ? ERROR_INVALID_PARAMETER
                                                               : dos::openPort(name, phf);
    if (rc == NO_ERROR && pulAction != nullptr) {
        *pulAction = FILE_EXISTED;
    }
    dos::trace(dos::openLine(name, rc));
    return rc;
}

APIRET DosClose(HFILE hFile) {
    auto& handles = dos::machine().handles;
    const auto it = handles.find(hFile);
    if (it == handles.end()) {
        dos::trace(dos::closeLine("-", ERROR_INVALID_HANDLE));
        return ERROR_INVALID_HANDLE;
    }
    // The handle is gone whatever the driver answers; its close writes the trace line.
    const std::unique_ptr<dos::TracedPort> port = std::move(it->second);
    handles.erase(it);
    return port->close();
}

APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                   PULONG /*pcbParmLen*/, PVOID pData, ULONG cbDataLenMax, PULONG /*pcbDataLen*/) {
    const std::span<std::uint8_t> parm(static_cast<std::uint8_t*>(pParams),
                                       pParams != nullptr ? cbParmLenMax : 0);
    const std::span<std::uint8_t> data(static_cast<std::uint8_t*>(pData),
                                       pData != nullptr ? cbDataLenMax : 0);
    dos::TracedPort* port = dos::portOf(hDevice);
    APIRET rc = NO_ERROR;
    if (port == nullptr) {
        rc = ERROR_INVALID_HANDLE;
    } else if (category != IOCTL_ASYNC) {
        rc = ERROR_INVALID_FUNCTION;
    } else if (function > 0xFF) {
        rc = ERROR_BAD_COMMAND; // no category-1 function has such a code; never truncate it
    } else {
        return port->ioctl(static_cast<std::uint8_t>(function), parm, data);
    }
    // Refused before it reached a driver: traced here, packets untouched.
    dos::trace(dos::ioctlLine(port != nullptr ? port->name() : "-", function,
                              serial::hexOrDash(parm), serial::hexOrDash(data), rc));
    return rc;
}
