// The serial driver interface: one category-1 request in, packet bytes in and out, a return code
// back.
//
// The control-program services (platform/dos) hold one `Device` per COM name and open a `Port`
// session on it for each DosOpen. Drivers (sim, tty, rfc2217) implement both. A driver never
// knows whether it is traced; tracing wraps a Port by composition.
#pragma once

#include "serial/line_counters.h"
#include "serial/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace qpm::serial {

// One open session on a device.
class Port {
  public:
    virtual ~Port() = default;

    // Carries out category-1 function `function`. `parm` is the parameter packet at its maximum
    // length, `data` the data packet at its maximum length; either may be empty. The two may
    // overlap: a driver reads all it needs from `parm` before it writes `data`. A driver writes
    // at most data.size() bytes and leaves the packet untouched when it fails. A failure says why
    // where the driver knows more than the code (serial/result.h).
    virtual Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                         std::span<std::uint8_t> data) = 0;

    // Ends the session; the return code is what DosClose reports. Called at most once; the
    // destructor closes a session that was not closed.
    virtual Result close() = 0;

    // The data path beside the control functions. Neither call waits: `write` queues what the
    // port can take now and says how much it took, `read` gives what has arrived, possibly
    // nothing. A driver without a data path answers 22.
    virtual std::uint32_t write(std::span<const std::uint8_t> bytes, std::size_t& written) {
        (void)bytes;
        written = 0;
        return kBadCommand;
    }
    virtual std::uint32_t read(std::span<std::uint8_t> into, std::size_t& got) {
        (void)into;
        got = 0;
        return kBadCommand;
    }
    // What the line's driver counts of itself, where it keeps counters.
    virtual std::optional<LineCounters> counters() { return std::nullopt; }
};

struct OpenResult {
    OpenResult() = default;
    OpenResult(std::uint32_t code, std::unique_ptr<Port> session, std::string why = {})
        : rc(code), port(std::move(session)), reason(std::move(why)) {}

    std::uint32_t rc = kNoDevice;
    std::unique_ptr<Port> port; // set when rc is kOk
    std::string reason;         // why it failed, where the driver knows more than the code

    Result result() const { return {rc, reason}; }
};

// One entry of the port map: what stands behind "COMn".
class Device {
  public:
    virtual ~Device() = default;
    virtual OpenResult open() = 0;
};

} // namespace qpm::serial
