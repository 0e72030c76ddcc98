// The request trace, wrapped around any driver's session: no driver knows it is traced.
#pragma once

#include "dos/trace_sink.h"
#include "serial/port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qpm::dos {

// The trace lines, in their one format.
std::string openLine(std::string_view name, std::uint32_t rc);
std::string closeLine(std::string_view name, std::uint32_t rc);
// `parmHex` is the parameter packet as sent, `dataHex` the data packet as the call left it, each
// at its maximum length (serial::hexOrDash).
std::string ioctlLine(std::string_view name, std::uint32_t function, std::string_view parmHex,
                      std::string_view dataHex, std::uint32_t rc);

// Forwards every request to the wrapped session and, while the sink source names a sink, writes
// one line per request and one for the close.
class TracedPort final : public serial::Port {
  public:
    using SinkSource = std::function<TraceSink*()>;
    TracedPort(std::unique_ptr<serial::Port> inner, std::string name, SinkSource sink);

    serial::Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                         std::span<std::uint8_t> data) override;
    serial::Result close() override;
    // The data path is not traced: the trace is of the control functions.
    std::uint32_t write(std::span<const std::uint8_t> bytes, std::size_t& written) override {
        return inner_->write(bytes, written);
    }
    std::uint32_t read(std::span<std::uint8_t> into, std::size_t& got) override {
        return inner_->read(into, got);
    }
    std::optional<serial::LineCounters> counters() override { return inner_->counters(); }

    const std::string& name() const { return name_; }

  private:
    std::unique_ptr<serial::Port> inner_;
    std::string name_;
    SinkSource sink_;
};

} // namespace qpm::dos
