/*
 * Converts COM-PORT subnegotiation bodies, a code byte and its value, to messages and back. Server
 * codes are client codes plus kServerOffset; parseServer subtracts it, so both directions share
 * parse and valueLength.
 */
#include "serial/rfc2217/comport.h"

#include <array>

namespace qpm::serial::rfc2217::comport {

std::size_t valueLength(std::uint8_t code) {
    switch (code) {
    case kSignature:
    case kFlowControlSuspend:
    case kFlowControlResume:
        return 0;
    case kSetBaudRate:
        return 4;
    default:
        return 1;
    }
}

namespace {

std::optional<ServerMessage> parse(std::uint8_t code, std::span<const std::uint8_t> value) {
    // Checked first because valueLength answers 1 even for codes it does not know.
    if (code > kLastCode) {
        return std::nullopt;
    }
    if (code == kSignature) {
        return ServerMessage{code, 0}; // free text, which the driver does not need
    }
    if (value.size() != valueLength(code)) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    for (const std::uint8_t b : value) {
        // Most significant byte first: 00 00 25 80 in hex builds up to 0x2580, which is 9600.
        number = (number << 8) | b;
    }
    return ServerMessage{code, number};
}

} // namespace

std::optional<ServerMessage> parseServer(std::span<const std::uint8_t> body) {
    if (body.empty() || body[0] < kServerOffset) {
        return std::nullopt;
    }
    return parse(static_cast<std::uint8_t>(body[0] - kServerOffset), body.subspan(1));
}

std::optional<ServerMessage> parseClient(std::span<const std::uint8_t> body) {
    if (body.empty()) {
        return std::nullopt;
    }
    return parse(body[0], body.subspan(1));
}

void appendMessage(std::vector<std::uint8_t>& out, std::uint8_t code, std::uint32_t value) {
    // The offset is removed only to look up the length; the body keeps the code as passed.
    const std::uint8_t clientCode =
        code >= kServerOffset ? static_cast<std::uint8_t>(code - kServerOffset) : code;
    const std::size_t length = clientCode == kSignature ? 0 : valueLength(clientCode);
    // Room for the code byte and the longest value, four bytes.
    std::array<std::uint8_t, 5> body{code};
    for (std::size_t i = 0; i < length; ++i) {
        body[1 + i] = static_cast<std::uint8_t>(value >> (8 * (length - 1 - i)));
    }
    telnet::appendSubnegotiation(out, telnet::kComPort, std::span(body).first(1 + length));
}

} // namespace qpm::serial::rfc2217::comport
