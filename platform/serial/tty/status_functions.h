// What the port reports: COM status (64h), transmit status (65h), queue counts (68h/69h), and
// the error (6Dh) and event (72h) words counted since each was last read.
#pragma once

#include "serial/tty/session.h"

namespace qpm::serial::tty {

std::uint32_t getComStatus(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getTransmitStatus(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getInQueue(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getOutQueue(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getComError(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);
std::uint32_t getComEvent(Session&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

// The words from the growth of the counters between two readings.
std::uint16_t errorWord(const Counters& since, const Counters& now);
std::uint16_t eventWord(const Counters& since, const Counters& now, bool transmitterEmpty);
// The error word as 6Dh would now report it, without clearing it (0 where nothing counts).
std::uint16_t pendingErrorWord(const Session& session);

} // namespace qpm::serial::tty
