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
#include <string>
#include <utility>

namespace qpm::dos {

namespace {

// Members are destroyed in reverse order, so the open ports go before the devices that opened
// them. The trace sink is borrowed, never deleted here.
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

serial::Result& last() {
    thread_local serial::Result result;
    return result;
}

// What the caller of a service gets: the code; the whole result stays for lastResult().
APIRET answer(serial::Result rc) {
    const APIRET code = rc.code();
    last() = std::move(rc);
    return code;
}

// Ports receive this function instead of a sink pointer, which lets them look up the sink in force
// when they trace.
TraceSink* currentSink() {
    return machine().trace;
}

// The trace line of a request this layer answered itself, or of a driver's answer, with its
// reason for the sinks that show one.
void trace(const std::string& line, const serial::Result& rc) {
    if (TraceSink* sink = currentSink()) {
        sink->traceWithReason(line, serial::reasonOf(rc));
    }
}

serial::Result openPort(std::string_view name, PHFILE phf) {
    const ComNameResult port = parseComName(name);
    if (port.error) {
        return {serial::kNoDevice, "not a COM name"};
    }
    serial::Device* dev = device(port.number);
    if (dev == nullptr) {
        return {serial::kNoDevice, "no device behind " + formatComName(port.number)};
    }
    serial::OpenResult opened = openWatched(*dev);
    if (opened.rc != serial::kOk) {
        return opened.result();
    }
    if (!opened.port) {
        return {serial::kDeviceFailure, "the driver opened no session"};
    }
    Machine& m = machine();
    const HFILE handle = ++m.lastHandle;
    m.handles.emplace(handle, std::make_unique<TracedPort>(
                                  std::move(opened.port), formatComName(port.number), currentSink));
    *phf = handle;
    return serial::kOk;
}

// The table keeps ownership: the pointer is valid only until the handle is closed.
TracedPort* portOf(HFILE handle) {
    auto& handles = machine().handles;
    const auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second.get();
}

} // namespace

serial::Port* sessionOf(HFILE handle) {
    return portOf(handle);
}

// Takes ownership and destroys the slot's previous device, but closes no handles. A number outside
// 1 to 4 changes no slot, and the device passed in is destroyed.
void setDevice(int n, std::unique_ptr<serial::Device> dev) {
    if (n >= 1 && n <= kPortCount) {
        machine().devices[static_cast<std::size_t>(n - 1)] = std::move(dev);
    }
}

// Null means either a number out of range or an empty slot.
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
    // Handles go first, so that no open port outlives its device.
    closeAllHandles();
    for (auto& dev : machine().devices) {
        dev.reset();
    }
}

void setTraceSink(TraceSink* sink) {
    machine().trace = sink;
}

const serial::Result& lastResult() {
    return last();
}

} // namespace qpm::dos

using namespace qpm;

APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG /*cbFile*/,
               ULONG /*ulAttribute*/, ULONG /*fsOpenFlags*/, ULONG /*fsOpenMode*/,
               PVOID /*peaop2*/) {
    const std::string_view name = pszFileName != nullptr ? pszFileName : "-";
    const serial::Result rc =
        pszFileName == nullptr || phf == nullptr
            ? serial::Result{serial::kInvalidParameter, "no name or no handle"}
            : dos::openPort(name, phf);
    if (rc.ok() && pulAction != nullptr) {
        *pulAction = FILE_EXISTED;
    }
    dos::trace(dos::openLine(name, rc.code()), rc);
    return dos::answer(rc);
}

APIRET DosClose(HFILE hFile) {
    auto& handles = dos::machine().handles;
    const auto it = handles.find(hFile);
    if (it == handles.end()) {
        const serial::Result rc{serial::kInvalidHandle, "handle not open"};
        dos::trace(dos::closeLine("-", rc.code()), rc);
        return dos::answer(rc);
    }
    // The handle is gone whatever the driver answers; its close writes the trace line.
    const std::unique_ptr<dos::TracedPort> port = std::move(it->second);
    handles.erase(it);
    return dos::answer(port->close());
}

APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                   PULONG /*pcbParmLen*/, PVOID pData, ULONG cbDataLenMax, PULONG /*pcbDataLen*/) {
    const std::span<std::uint8_t> parm(static_cast<std::uint8_t*>(pParams),
                                       pParams != nullptr ? cbParmLenMax : 0);
    const std::span<std::uint8_t> data(static_cast<std::uint8_t*>(pData),
                                       pData != nullptr ? cbDataLenMax : 0);
    dos::TracedPort* port = dos::portOf(hDevice);
    serial::Result rc;
    if (port == nullptr) {
        rc = {serial::kInvalidHandle, "handle not open"};
    } else if (category != IOCTL_ASYNC) {
        rc = {serial::kInvalidFunction, "category " + std::to_string(category) + ", not 1"};
    } else if (function > 0xFF) {
        // No category-1 function has such a code; never truncate it.
        rc = {serial::kBadCommand, "no function " + serial::hexCode(function) + "h"};
    } else {
        // The program sees the code; the reason went into the trace and stays for lastResult().
        return dos::answer(port->ioctl(static_cast<std::uint8_t>(function), parm, data));
    }
    // Refused before it reached a driver: traced here, packets untouched.
    dos::trace(dos::ioctlLine(port != nullptr ? port->name() : "-", function,
                              serial::hexOrDash(parm), serial::hexOrDash(data), rc.code()),
               rc);
    return dos::answer(rc);
}
