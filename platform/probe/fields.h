// The settings a probe reads and compares: every field of the port's configuration that a set
// function can change, each with its name and the query that shows it.
//
// A snapshot holds each field as a number, or nothing when its query did not answer, and the
// packets as read, so that the port can be put back exactly as it was found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qpm::probe {

enum class Field : std::size_t {
    kBitRate,      // 61h
    kExtBitRate,   // 63h current rate: whole part << 8 | fraction
    kDataBits,     // 62h
    kParity,       //
    kStopBits,     //
    kBreak,        //
    kXoffReceived, // 64h: the transmitter behaves as if XOFF were received
    kDtr,          // 66h
    kRts,          //
    kWriteTimeout, // 73h
    kReadTimeout,
    kDtrMode,
    kCtsOutput,
    kDsrOutput,
    kDcdOutput,
    kDsrSensitivity,
    kAutoTransmit,
    kAutoReceive,
    kErrorReplacement,
    kNullStripping,
    kBreakReplacement,
    kFullDuplex,
    kRtsMode,
    kWriteInfinite,
    kReadMode,
    kBuffering,
    kTrigger,
    kTxLoad,
    kErrorChar,
    kBreakChar,
    kXonChar,
    kXoffChar,
    kEnhanced, // 74h
    kDmaRx,
    kDmaTx,
    kCount
};
constexpr std::size_t kFieldCount = static_cast<std::size_t>(Field::kCount);

// "parity", "CTS output handshake", ...
const char* fieldName(Field field);
// The query function that reads the field.
std::uint8_t queryOf(Field field);
// The value as the table shows it: "9600", "mark", "1.5", "on", "handshake", "11h", ...
std::string formatValue(Field field, std::uint32_t value);

// The queries a snapshot is made of, in the order they are sent.
constexpr std::array<std::uint8_t, 7> kSnapshotQueries = {0x61, 0x62, 0x63, 0x64, 0x66, 0x73, 0x74};
// The data length a query is given: the most its row of the function list writes.
std::size_t queryLength(std::uint8_t query);

struct Snapshot {
    std::array<std::optional<std::uint32_t>, kFieldCount> values{};
    // The packets as read, by query (empty when the query did not answer).
    std::vector<std::uint8_t> rate, line, extRate, comStatus, modemOut, dcb, enhanced;

    std::optional<std::uint32_t> operator[](Field f) const {
        return values[static_cast<std::size_t>(f)];
    }
    std::optional<std::uint32_t>& operator[](Field f) {
        return values[static_cast<std::size_t>(f)];
    }
    std::vector<std::uint8_t>* packetOf(std::uint8_t query);
    const std::vector<std::uint8_t>* packetOf(std::uint8_t query) const;
};

// Takes the answer of one snapshot query into `snap`: its packet and the fields it holds.
void takeAnswer(Snapshot& snap, std::uint8_t query, const std::vector<std::uint8_t>& data);
// Forgets what `query` showed (it did not answer this time).
void forget(Snapshot& snap, std::uint8_t query);

// The fields that differ between two snapshots, among those both know.
std::vector<Field> changedFields(const Snapshot& before, const Snapshot& after);

} // namespace qpm::probe
