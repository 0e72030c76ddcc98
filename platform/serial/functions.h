// The category-1 functions this system knows: one row per function, with the layouts of its
// parameter and data packets.
//
// This list is the only one. The gate (serial/dispatch.h) refuses what it does not name and
// checks and decodes the packets by it; every driver gives one handler per row. A new function
// is its code in qpm/devioctl.h, its tag in `fn`, one row in `Functions`, and one handler in
// each driver: a driver that lacks it does not compile, and the gate names the function.
#pragma once

#include "qpm/devioctl.h"
#include "serial/packet_layouts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qpm::serial {

// ---- Function codes -----------------------------------------------------------------------
// The drivers' names for the program's codes (qpm/devioctl.h), which the handlers' tags use.
namespace fn {
constexpr std::uint8_t kSetBitRate = ASYNC_SETBAUDRATE;
constexpr std::uint8_t kSetLineCtrl = ASYNC_SETLINECTRL;
constexpr std::uint8_t kExtSetBitRate = ASYNC_EXTSETBAUDRATE;
constexpr std::uint8_t kTransmitImmediate = ASYNC_TRANSMITIMM;
constexpr std::uint8_t kSetBreakOff = ASYNC_SETBREAKOFF;
constexpr std::uint8_t kSetModemCtrl = ASYNC_SETMODEMCTRL;
constexpr std::uint8_t kStopTransmit = ASYNC_STOPTRANSMIT;
constexpr std::uint8_t kStartTransmit = ASYNC_STARTTRANSMIT;
constexpr std::uint8_t kSetBreakOn = ASYNC_SETBREAKON;
constexpr std::uint8_t kSetDcbInfo = ASYNC_SETDCBINFO;
constexpr std::uint8_t kSetEnhancedMode = ASYNC_SETENHANCEDMODEPARMS;
constexpr std::uint8_t kGetBitRate = ASYNC_GETBAUDRATE;
constexpr std::uint8_t kGetLineCtrl = ASYNC_GETLINECTRL;
constexpr std::uint8_t kExtGetBitRate = ASYNC_EXTGETBAUDRATE;
constexpr std::uint8_t kGetComStatus = ASYNC_GETCOMMSTATUS;
constexpr std::uint8_t kGetTransmitStatus = ASYNC_GETLINESTATUS;
constexpr std::uint8_t kGetModemOutput = ASYNC_GETMODEMOUTPUT;
constexpr std::uint8_t kGetModemInput = ASYNC_GETMODEMINPUT;
constexpr std::uint8_t kGetInQueue = ASYNC_GETINQUECOUNT;
constexpr std::uint8_t kGetOutQueue = ASYNC_GETOUTQUECOUNT;
constexpr std::uint8_t kGetComError = ASYNC_GETCOMMERROR;
constexpr std::uint8_t kGetComEvent = ASYNC_GETCOMMEVENT;
constexpr std::uint8_t kGetDcbInfo = ASYNC_GETDCBINFO;
constexpr std::uint8_t kGetEnhancedMode = ASYNC_GETENHANCEDMODEPARMS;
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

// A function's name as the program spells it, carried by its row into messages: the gate's
// complaint about a missing handler and the tests' names.
struct FunctionName {
    char text[32];
};

// One row: a function code and its name, the packet it reads and the packet it writes.
template <std::uint8_t Code, FunctionName Name, class ParmPacket, class DataPacket>
struct Function {
    static constexpr std::uint8_t kCode = Code;
    static constexpr FunctionName kName = Name;
    using Parm = PacketRule<ParmPacket>;
    using Data = PacketRule<DataPacket>;
};

template <class... Rows> struct FunctionList {};

// A row by the program's name of the function: its code and its name are both that of
// qpm/devioctl.h, written there once.
#define QV_FUNCTION(NAME, PARM, DATA) Function<NAME, FunctionName{#NAME}, PARM, DATA>

// clang-format off
using Functions = FunctionList<
    //          code and name                parameter packet    data packet
    QV_FUNCTION(ASYNC_SETBAUDRATE,           BitRate,            NoPacket),
    QV_FUNCTION(ASYNC_SETLINECTRL,           LineSettings,       NoPacket),
    QV_FUNCTION(ASYNC_EXTSETBAUDRATE,        ExtBitRate,         NoPacket),
    QV_FUNCTION(ASYNC_TRANSMITIMM,           TransmitImmediate,  NoPacket),
    QV_FUNCTION(ASYNC_SETBREAKOFF,           NoPacket,           Prefix<ComError>),
    QV_FUNCTION(ASYNC_SETMODEMCTRL,          ModemStatus,        Prefix<ComError>),
    QV_FUNCTION(ASYNC_STOPTRANSMIT,          NoPacket,           NoPacket),
    QV_FUNCTION(ASYNC_STARTTRANSMIT,         NoPacket,           NoPacket),
    QV_FUNCTION(ASYNC_SETBREAKON,            NoPacket,           Prefix<ComError>),
    QV_FUNCTION(ASYNC_SETDCBINFO,            DcbPacket,          NoPacket),
    QV_FUNCTION(ASYNC_SETENHANCEDMODEPARMS,  EnhancedModeParams, NoPacket),
    QV_FUNCTION(ASYNC_GETBAUDRATE,           NoPacket,           BitRate),
    QV_FUNCTION(ASYNC_GETLINECTRL,           NoPacket,           LineControl),
    QV_FUNCTION(ASYNC_EXTGETBAUDRATE,        NoPacket,           QryExBitRate),
    QV_FUNCTION(ASYNC_GETCOMMSTATUS,         NoPacket,           ComStatus),
    QV_FUNCTION(ASYNC_GETLINESTATUS,         NoPacket,           TransmitStatus),
    QV_FUNCTION(ASYNC_GETMODEMOUTPUT,        NoPacket,           ModemOutput),
    QV_FUNCTION(ASYNC_GETMODEMINPUT,         NoPacket,           ModemInput),
    QV_FUNCTION(ASYNC_GETINQUECOUNT,         NoPacket,           RxQueue),
    QV_FUNCTION(ASYNC_GETOUTQUECOUNT,        NoPacket,           RxQueue),
    QV_FUNCTION(ASYNC_GETCOMMERROR,          NoPacket,           ComError),
    QV_FUNCTION(ASYNC_GETCOMMEVENT,          NoPacket,           ComEvent),
    QV_FUNCTION(ASYNC_GETDCBINFO,            NoPacket,           DcbPacket),
    QV_FUNCTION(ASYNC_GETENHANCEDMODEPARMS,  NoPacket,           EnhancedModeParams)>;
// clang-format on

#undef QV_FUNCTION

// ---- The list in bytes --------------------------------------------------------------------

// What a function reads from its parameter packet and writes to its data packet, in bytes.
// A request whose parameter packet is shorter than parmMin, or whose data packet is shorter than
// dataMin, is refused with 87. A driver writes at most min(data.size(), dataLength) bytes.
struct FunctionLayout {
    std::uint8_t function;
    const char* name; // as qpm/devioctl.h spells it: "ASYNC_GETCOMMEVENT"
    std::size_t parmMin;
    std::size_t dataMin;
    std::size_t dataLength;
};

template <class... Rows> constexpr auto layoutsOf(FunctionList<Rows...>) {
    return std::array<FunctionLayout, sizeof...(Rows)>{FunctionLayout{
        Rows::kCode, Rows::kName.text, Rows::Parm::kMin, Rows::Data::kMin, Rows::Data::kMax}...};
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
