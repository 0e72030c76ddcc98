// The category-1 functions this system knows: one row per function, with the layouts of its
// parameter and data packets.
//
// This list is the only one. The gate (serial/dispatch.h) refuses what it does not name and
// checks and decodes the packets by it; every driver gives one handler per row. A new function
// is one code here, one row in `Functions`, and one handler in each driver: a driver that lacks
// it does not compile.
#pragma once

#include "serial/packet_layouts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qpm::serial {

// ---- Function codes -----------------------------------------------------------------------
namespace fn {
constexpr std::uint8_t kSetBitRate = 0x41;
constexpr std::uint8_t kSetLineCtrl = 0x42;
constexpr std::uint8_t kExtSetBitRate = 0x43;
constexpr std::uint8_t kTransmitImmediate = 0x44;
constexpr std::uint8_t kSetBreakOff = 0x45;
constexpr std::uint8_t kSetModemCtrl = 0x46;
constexpr std::uint8_t kStopTransmit = 0x47;  // behave as if XOFF were received
constexpr std::uint8_t kStartTransmit = 0x48; // behave as if XON were received
constexpr std::uint8_t kSetBreakOn = 0x4B;
constexpr std::uint8_t kSetDcbInfo = 0x53;
constexpr std::uint8_t kSetEnhancedMode = 0x54;
constexpr std::uint8_t kGetBitRate = 0x61;
constexpr std::uint8_t kGetLineCtrl = 0x62;
constexpr std::uint8_t kExtGetBitRate = 0x63;
constexpr std::uint8_t kGetComStatus = 0x64;
constexpr std::uint8_t kGetTransmitStatus = 0x65;
constexpr std::uint8_t kGetModemOutput = 0x66;
constexpr std::uint8_t kGetModemInput = 0x67;
constexpr std::uint8_t kGetInQueue = 0x68;
constexpr std::uint8_t kGetOutQueue = 0x69;
constexpr std::uint8_t kGetComError = 0x6D;
constexpr std::uint8_t kGetComEvent = 0x72;
constexpr std::uint8_t kGetDcbInfo = 0x73;
constexpr std::uint8_t kGetEnhancedMode = 0x74;
} // namespace fn

// ---- What a row may name as a packet ------------------------------------------------------

// A function that reads no parameter packet, or writes no data packet.
struct NoPacket {};

// An answer that the program may receive in a shorter packet than its layout, even in none: it
// gets as much of it as the packet holds (the COM error word of 45h, 46h and 4Bh).
template <PacketLayout T> struct Prefix {};

// How the gate checks, decodes and writes each kind of packet. `kMin` is the shortest packet
// taken (shorter is refused with 87), `kMax` the most that is ever written; `Value` is what the
// handler reads or fills.
template <class T> struct PacketRule;

template <> struct PacketRule<NoPacket> {
    static constexpr std::size_t kMin = 0;
    static constexpr std::size_t kMax = 0;
};

template <PacketLayout T> struct PacketRule<T> {
    using Value = T;
    static constexpr std::size_t kMin = T::kSize;
    static constexpr std::size_t kMax = T::kSize;
    static Value read(std::span<const std::uint8_t> bytes) { return *decode<T>(bytes); }
    static void write(const Value& v, std::span<std::uint8_t> out) { encode(v, out); }
};

template <PacketLayout T> struct PacketRule<Prefix<T>> {
    using Value = T;
    static constexpr std::size_t kMin = 0;
    static constexpr std::size_t kMax = T::kSize;
    static void write(const Value& v, std::span<std::uint8_t> out) { encodePrefix(v, out); }
};

template <> struct PacketRule<DcbPacket> {
    using Value = DcbPacket;
    static constexpr std::size_t kMin = DcbInfo::kSize;
    static constexpr std::size_t kMax = DcbInfo::kStorageSize;
    static Value read(std::span<const std::uint8_t> bytes) {
        Value v{*decode<DcbInfo>(bytes), std::nullopt};
        if (bytes.size() >= DcbInfo::kStorageSize) {
            v.filler = bytes[DcbInfo::kSize];
        }
        return v;
    }
    static void write(const Value& v, std::span<std::uint8_t> out) {
        encode(v.dcb, out);
        if (out.size() >= DcbInfo::kStorageSize && v.filler) {
            out[DcbInfo::kSize] = *v.filler;
        }
    }
};

// ---- The list -----------------------------------------------------------------------------

// One row: a function code, the packet it reads and the packet it writes.
template <std::uint8_t Code, class ParmPacket, class DataPacket> struct Function {
    static constexpr std::uint8_t kCode = Code;
    using Parm = PacketRule<ParmPacket>;
    using Data = PacketRule<DataPacket>;
};

template <class... Rows> struct FunctionList {};

// clang-format off
using Functions = FunctionList<
    //       code                    parameter packet    data packet
    Function<fn::kSetBitRate,        BitRate,            NoPacket>,
    Function<fn::kSetLineCtrl,       LineSettings,       NoPacket>,
    Function<fn::kExtSetBitRate,     ExtBitRate,         NoPacket>,
    Function<fn::kTransmitImmediate, TransmitImmediate,  NoPacket>,
    Function<fn::kSetBreakOff,       NoPacket,           Prefix<ComError>>,
    Function<fn::kSetModemCtrl,      ModemStatus,        Prefix<ComError>>,
    Function<fn::kStopTransmit,      NoPacket,           NoPacket>,
    Function<fn::kStartTransmit,     NoPacket,           NoPacket>,
    Function<fn::kSetBreakOn,        NoPacket,           Prefix<ComError>>,
    Function<fn::kSetDcbInfo,        DcbPacket,          NoPacket>,
    Function<fn::kSetEnhancedMode,   EnhancedModeParams, NoPacket>,
    Function<fn::kGetBitRate,        NoPacket,           BitRate>,
    Function<fn::kGetLineCtrl,       NoPacket,           LineControl>,
    Function<fn::kExtGetBitRate,     NoPacket,           QryExBitRate>,
    Function<fn::kGetComStatus,      NoPacket,           ComStatus>,
    Function<fn::kGetTransmitStatus, NoPacket,           TransmitStatus>,
    Function<fn::kGetModemOutput,    NoPacket,           ModemOutput>,
    Function<fn::kGetModemInput,     NoPacket,           ModemInput>,
    Function<fn::kGetInQueue,        NoPacket,           RxQueue>,
    Function<fn::kGetOutQueue,       NoPacket,           RxQueue>,
    Function<fn::kGetComError,       NoPacket,           ComError>,
    Function<fn::kGetComEvent,       NoPacket,           ComEvent>,
    Function<fn::kGetDcbInfo,        NoPacket,           DcbPacket>,
    Function<fn::kGetEnhancedMode,   NoPacket,           EnhancedModeParams>>;
// clang-format on

// ---- The list in bytes --------------------------------------------------------------------

// What a function reads from its parameter packet and writes to its data packet, in bytes.
// A request whose parameter packet is shorter than parmMin, or whose data packet is shorter than
// dataMin, is refused with 87. A driver writes at most min(data.size(), dataLength) bytes.
struct FunctionLayout {
    std::uint8_t function;
    std::size_t parmMin;
    std::size_t dataMin;
    std::size_t dataLength;
};

template <class... Rows> constexpr auto layoutsOf(FunctionList<Rows...>) {
    return std::array<FunctionLayout, sizeof...(Rows)>{
        FunctionLayout{Rows::kCode, Rows::Parm::kMin, Rows::Data::kMin, Rows::Data::kMax}...};
}
inline constexpr auto kFunctionLayouts = layoutsOf(Functions{});

constexpr bool codesAreUnique() {
    for (std::size_t i = 0; i < kFunctionLayouts.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (kFunctionLayouts[i].function == kFunctionLayouts[j].function) {
                return false;
            }
        }
    }
    return true;
}
static_assert(codesAreUnique(), "a function code has two rows");

// Every function of category 1 this system knows; null for any other (refused with 22).
constexpr const FunctionLayout* layoutOf(std::uint8_t function) {
    for (const FunctionLayout& layout : kFunctionLayouts) {
        if (layout.function == function) {
            return &layout;
        }
    }
    return nullptr;
}
constexpr std::span<const FunctionLayout> allLayouts() {
    return kFunctionLayouts;
}

} // namespace qpm::serial
