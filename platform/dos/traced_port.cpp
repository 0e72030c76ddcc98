/*
 * Builds the text of the request trace and adds it to a session's control requests and close. The
 * line builders also serve the device services, which trace opens and refused requests themselves,
 * so all lines share one format. The sink is looked up anew for each request, so tracing can
 * change while a port is open.
 */
#include "dos/traced_port.h"

#include "serial/hex.h"

#include <utility>

namespace qpm::dos {

// Name "COM1" with code 110 gives "open COM1 rc=110".
std::string openLine(std::string_view name, std::uint32_t rc) {
    return "open " + std::string(name) + " rc=" + std::to_string(rc);
}

std::string closeLine(std::string_view name, std::uint32_t rc) {
    return "close " + std::string(name) + " rc=" + std::to_string(rc);
}

std::string ioctlLine(std::string_view name, std::uint32_t function, std::string_view parmHex,
                      std::string_view dataHex, std::uint32_t rc) {
    return "ioctl " + std::string(name) + " " + serial::hexCode(function) +
           "h parm=" + std::string(parmHex) + " data=" + std::string(dataHex) +
           " rc=" + std::to_string(rc);
}

TracedPort::TracedPort(std::unique_ptr<serial::Port> inner, std::string name, SinkSource sink)
    : inner_(std::move(inner)), name_(std::move(name)), sink_(std::move(sink)) {}

serial::Result TracedPort::ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                                 std::span<std::uint8_t> data) {
    // Held across the driver call, so the sink must outlive the request.
    TraceSink* sink = sink_ ? sink_() : nullptr;
    if (sink == nullptr) {
        return inner_->ioctl(function, parm, data);
    }
    // Taken before the call: the data packet may share the parameter packet's storage.
    const std::string sent = serial::hexOrDash(parm);
    serial::Result rc = inner_->ioctl(function, parm, data);
    sink->traceWithReason(ioctlLine(name_, function, sent, serial::hexOrDash(data), rc.code()),
                          serial::reasonOf(rc));
    return rc;
}

// Only an explicit close writes a line; destroying the port does not, which keeps
// closeAllHandles() silent.
serial::Result TracedPort::close() {
    serial::Result rc = inner_->close();
    if (TraceSink* sink = sink_ ? sink_() : nullptr) {
        sink->traceWithReason(closeLine(name_, rc.code()), serial::reasonOf(rc));
    }
    return rc;
}

} // namespace qpm::dos
