// What a driver registers: its kind of port URI (how it is written, read back and explained in
// --help), how its device is built, and what it cannot read back from the port behind it.
//
// Each driver folder declares its row in registration.h; the command line (platform/options)
// keeps the one list of rows, and everything that knows drivers by name (parsing and writing
// port URIs, the port map, --help and the manual page made from it, the probe) reads that list.
#pragma once

#include "serial/port.h"

#include <any>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qpm::serial {

// The COM names are the control-program services' own; a driver whose URI names another port
// (a simulated port's peer) reads and writes the name through these.
struct PortNames {
    // The port `name` gives, 1 to 4; nothing, with the reason in `why`, when it names none.
    std::optional<int> (*read)(std::string_view name, std::string& why) = nullptr;
    std::string (*write)(int number) = nullptr;
};

// A URI of one driver, read: the driver's own settings (its type known only to the driver), or
// what is wrong with the text.
struct DriverUri {
    std::any settings;
    std::string error; // empty when the text was read

    bool ok() const { return error.empty(); }
};

// What a driver knows of the port's other end, where the port map can be checked against it.
struct Wiring {
    enum class Kind { kUnknown, kUnplugged, kLoop, kPeer };
    Kind kind = Kind::kUnknown; // kUnknown: a real line, whose other end no driver can see
    int peer = 0;               // with kPeer: the COM number at the other end of the cable
};

// What a driver keeps for all its ports of one machine (the simulated ports' bench); made for
// its first port, dropped after the last of its devices.
class SharedByPorts {
  public:
    virtual ~SharedByPorts() = default;
};

struct DriverRow {
    std::string_view scheme; // the driver's name, as the probe and the tests know it
    std::string_view form;   // the URI's shape in a message: "tty:PATH"
    std::string_view usage;  // its lines under "Port URIs:" in --help, each ending in a newline

    // Nothing when `text` is no URI of this driver; else its settings or what is wrong.
    std::optional<DriverUri> (*parse)(std::string_view text, const PortNames& names) = nullptr;
    // The canonical text of `settings`; parsing it gives the same settings back.
    std::string (*format)(const std::any& settings, const PortNames& names) = nullptr;
    // The device behind COM `number`; null for no device. `shared` is the driver's state for
    // this machine, empty until a port makes it.
    std::unique_ptr<Device> (*make)(const std::any& settings, int number,
                                    std::unique_ptr<SharedByPorts>& shared) = nullptr;
    // The other end as the settings describe it; null when the driver cannot know it.
    Wiring (*wiring)(const std::any& settings) = nullptr;
    // Pulls the cable of a port whose peer does not name it back; null where `wiring` never
    // answers kPeer.
    void (*unplug)(std::any& settings) = nullptr;

    // Settings the driver never reads from the port, so that putting "the original" back proves
    // nothing: each a line of the probe's "could not be restored".
    std::span<const std::string_view> cannotReadBack;
};

// Small readers shared by the URI parsers of the drivers.
namespace uri {

// `text` in double quotes, for a message.
inline std::string quoted(std::string_view text) {
    // Appended, not `"\"" + std::string(text)`: GCC 12 at -O3 warns falsely of an overlapping
    // copy in that form (-Wrestrict).
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

// A whole-text unsigned number in `base`, or nothing.
inline std::optional<std::uint32_t> wholeNumber(std::string_view text, int base) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

inline DriverUri failure(std::string message) {
    return {{}, std::move(message)};
}

} // namespace uri

} // namespace qpm::serial
