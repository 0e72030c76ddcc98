#include "serial/rfc2217/registration.h"

#include "serial/rfc2217/rfc2217.h"

#include <algorithm>
#include <array>

namespace qpm::serial::rfc2217 {
namespace {

using uri::failure;
using uri::quoted;
using uri::wholeNumber;

constexpr std::string_view kPrefix = "rfc2217://";

DriverUri parseAddress(std::string_view address) {
    std::string_view host;
    std::string_view portText;
    if (address.starts_with('[')) {
        const auto close = address.find(']');
        // With nothing after the bracket, substr yields an empty view rather than throwing, so
        // "[::1]" is refused here too.
        if (close == std::string_view::npos || address.substr(close + 1, 1) != ":") {
            return failure("rfc2217:// needs [ADDRESS]:PORT for an IPv6 address");
        }
        host = address.substr(1, close - 1);
        portText = address.substr(close + 2);
    } else {
        // Splitting at the last colon turns an unbracketed "::1:2217" into "::1" and "2217"; the
        // colon left in the host then gets it refused.
        const auto colon = address.rfind(':');
        if (colon == std::string_view::npos) {
            return failure("rfc2217:// needs HOST:PORT, e.g. rfc2217://localhost:2217");
        }
        host = address.substr(0, colon);
        portText = address.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            return failure("rfc2217:// needs an IPv6 address in brackets, e.g. [::1]:2217");
        }
    }
    if (host.empty()) {
        return failure("rfc2217:// needs a host name or address before the port");
    }
    // Brackets belong only around an IPv6 address, and a control character names no host: both
    // would print a URI that reads back as another one.
    const bool control = std::any_of(host.begin(), host.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // count as control characters.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (control || host.find_first_of("/?#@ []") != std::string_view::npos) {
        return failure("bad host " + quoted(host) + " in rfc2217://");
    }
    const auto port = wholeNumber(portText, 10);
    // The range is checked before the narrowing below, which would turn 65537 into port 1.
    if (!port || *port == 0 || *port > 65535) {
        return failure("bad TCP port " + quoted(portText) + " in rfc2217:// (1 to 65535)");
    }
    return {UriSettings{std::string(host), static_cast<std::uint16_t>(*port)}, {}};
}

// Returns nullopt only when the prefix, matched case-sensitively, is absent; a malformed address
// after it is a failure with a message.
std::optional<DriverUri> parse(std::string_view text, const PortNames&) {
    if (!text.starts_with(kPrefix)) {
        return std::nullopt;
    }
    return parseAddress(text.substr(kPrefix.size()));
}

std::string format(const std::any& settings, const PortNames&) {
    const auto& address = std::any_cast<const UriSettings&>(settings);
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return std::string(kPrefix) + (ipv6 ? "[" + address.host + "]" : address.host) + ":" +
           std::to_string(address.tcpPort);
}

std::unique_ptr<Device> make(const std::any& settings, int, std::unique_ptr<SharedByPorts>&) {
    const auto& address = std::any_cast<const UriSettings&>(settings);
    return makeDevice(address.host, address.tcpPort);
}

// The open sets flow control to none without asking the server for its own setting first, and
// the line states and the characters are the session's own.
constexpr std::array<std::string_view, 3> kCannotReadBack{
    "flow control (CTS, DSR and DCD output handshakes, RTS and DTR input handshakes, "
    "XON/XOFF): the open set it to none; the server's own setting before was never read",
    "DTR, RTS, break: reported as this session set them, not read from the port",
    "timeouts, replacement and XON/XOFF characters: kept by the driver, the server has "
    "no such settings",
};

} // namespace

// The header's extern declaration gives this const object external linkage; without it, other
// sources could not link to the row.
const DriverRow kRegistration{
    .scheme = "rfc2217",
    .form = "rfc2217://HOST:PORT",
    .usage = "  rfc2217://HOST:PORT       a remote port behind an RFC 2217 server\n",
    .parse = &parse,
    .format = &format,
    .make = &make,
    .wiring = nullptr,
    .unplug = nullptr,
    .cannotReadBack = kCannotReadBack,
};

} // namespace qpm::serial::rfc2217
