// What the RFC 2217 benchmarks measure the driver against: the least client there can be, which
// sends 61h's one SET-BAUDRATE query and reads its answer with nothing else, and the driver's own
// 61h in a benchmark loop.
#pragma once

#include "serial/port.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvbench {

// IAC SB COM-PORT-OPTION SET-BAUDRATE 0 IAC SE, as 61h sends it.
inline constexpr std::array<std::uint8_t, 10> kRateQuery{0xFF, 0xFA, 0x2C, 0x01, 0,
                                                         0,    0,    0,    0xFF, 0xF0};

// A TCP connection to 127.0.0.1:PORT with Nagle off, tried for up to 5 s; -1 when none.
int connectLoopback(std::uint16_t port);

// Sends all of the bytes; false when the connection fails.
bool sendAll(int fd, const std::uint8_t* bytes, std::size_t size);

// Reads until an answer to the rate query has ended (IAC SB 2C 65 ... IAC SE), acknowledging
// each read at once as the driver does (ser2net leaves Nagle's algorithm on); what came before
// the answer is dropped, what came after stays in `pending`. False when the stream ends.
bool readRateAnswer(int fd, std::vector<std::uint8_t>& pending);

// WILL COM-PORT-OPTION and a first query whose answer shows the option is on; what the server
// says besides goes unread.
bool startLeastClient(int fd, std::vector<std::uint8_t>& pending);

// The benchmark loop of the least client: one query and its answer per iteration.
void leastClientQueries(benchmark::State& state, int fd, std::vector<std::uint8_t>& pending);

// The benchmark loop of the driver: one 61h per iteration; closes the port at the end.
void driverRateQueries(benchmark::State& state, qpm::serial::Port& port);

} // namespace qvbench
