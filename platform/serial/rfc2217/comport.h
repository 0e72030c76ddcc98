// The messages of the Telnet Com Port Control Option: the numbers, the value layouts and the
// checks on what a server may send. Pure: no socket, no state.
#pragma once

#include "serial/rfc2217/telnet.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qpm::serial::rfc2217::comport {

// Client request codes; a server answers or notifies with the code plus kServerOffset.
constexpr std::uint8_t kSignature = 0;
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kNotifyLineState = 6;
constexpr std::uint8_t kNotifyModemState = 7;
constexpr std::uint8_t kFlowControlSuspend = 8;
constexpr std::uint8_t kFlowControlResume = 9;
constexpr std::uint8_t kSetLineStateMask = 10;
constexpr std::uint8_t kSetModemStateMask = 11;
constexpr std::uint8_t kPurgeData = 12;
constexpr std::uint8_t kLastCode = kPurgeData;
constexpr std::uint8_t kServerOffset = 100;

// A value of 0 in SET-BAUDRATE, -DATASIZE, -PARITY and -STOPSIZE asks for the current setting.
constexpr std::uint32_t kQuery = 0;

namespace parity {
constexpr std::uint8_t kNone = 1, kOdd = 2, kEven = 3, kMark = 4, kSpace = 5;
}
namespace stop_size {
constexpr std::uint8_t kOne = 1, kTwo = 2, kOneAndHalf = 3;
}

// SET-CONTROL values.
namespace control {
constexpr std::uint8_t kQueryFlow = 0;
constexpr std::uint8_t kFlowNone = 1;
constexpr std::uint8_t kFlowXonXoff = 2;
constexpr std::uint8_t kFlowHardware = 3;
constexpr std::uint8_t kQueryBreak = 4;
constexpr std::uint8_t kBreakOn = 5;
constexpr std::uint8_t kBreakOff = 6;
constexpr std::uint8_t kQueryDtr = 7;
constexpr std::uint8_t kDtrOn = 8;
constexpr std::uint8_t kDtrOff = 9;
constexpr std::uint8_t kQueryRts = 10;
constexpr std::uint8_t kRtsOn = 11;
constexpr std::uint8_t kRtsOff = 12;
constexpr std::uint8_t kQueryInboundFlow = 13;
constexpr std::uint8_t kInboundNone = 14;
constexpr std::uint8_t kInboundXonXoff = 15;
constexpr std::uint8_t kInboundHardware = 16;
constexpr std::uint8_t kFlowDcd = 17;
constexpr std::uint8_t kInboundDtr = 18;
constexpr std::uint8_t kFlowDsr = 19;
constexpr std::uint8_t kLast = kFlowDsr;
} // namespace control

// NOTIFY-LINESTATE bits.
namespace line_state {
constexpr std::uint8_t kDataReady = 0x01;
constexpr std::uint8_t kOverrun = 0x02;
constexpr std::uint8_t kParity = 0x04;
constexpr std::uint8_t kFraming = 0x08;
constexpr std::uint8_t kBreak = 0x10;
constexpr std::uint8_t kErrors = kOverrun | kParity | kFraming | kBreak;
} // namespace line_state

// NOTIFY-MODEMSTATE bits.
namespace modem_state {
constexpr std::uint8_t kCtsDelta = 0x01;
constexpr std::uint8_t kDsrDelta = 0x02;
constexpr std::uint8_t kRiTrailingEdge = 0x04;
constexpr std::uint8_t kDcdDelta = 0x08;
constexpr std::uint8_t kCts = 0x10;
constexpr std::uint8_t kDsr = 0x20;
constexpr std::uint8_t kRi = 0x40;
constexpr std::uint8_t kDcd = 0x80;
constexpr std::uint8_t kLines = kCts | kDsr | kRi | kDcd;
} // namespace modem_state

// PURGE-DATA values.
namespace purge {
constexpr std::uint8_t kReceive = 1, kTransmit = 2, kBoth = 3;
}

// One message from a server, checked: `code` is the client code it answers or notifies
// (server code minus kServerOffset), `value` its number (the signature carries none).
struct ServerMessage {
    std::uint8_t code = 0;
    std::uint32_t value = 0;
};

// Reads the body of a COM-PORT-OPTION subnegotiation from a server (its code and value). Answers
// nothing for a code a server does not send, or a value of the wrong length.
std::optional<ServerMessage> parseServer(std::span<const std::uint8_t> body);

// The same for a body a client sends (used by the servers in the tests).
std::optional<ServerMessage> parseClient(std::span<const std::uint8_t> body);

// Appends the complete subnegotiation for `code` with its value in the option's layout: four
// bytes in network order for SET-BAUDRATE, none for signature and flow suspend/resume, one
// byte otherwise. Pass the server code to build a server's message.
void appendMessage(std::vector<std::uint8_t>& out, std::uint8_t code, std::uint32_t value);

// The length in bytes of the value that goes with a client `code`; the signature's is free.
std::size_t valueLength(std::uint8_t code);

} // namespace qpm::serial::rfc2217::comport
