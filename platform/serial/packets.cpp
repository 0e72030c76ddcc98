/*
 * Moves packets between little-endian bytes and plain structs, and holds a table of packet sizes
 * by function code. A decode or encode call reaches one shared template, read or write, which
 * checks the length once and hands eachField a lambda. eachField calls it for the struct's fields
 * in packet order while the lambda advances a byte offset. A new layout here needs both a branch
 * in eachField and a QV_PACKET line. The size table takes no part in coding and is searched by
 * function code.
 */
#include "serial/packets.h"

#include <type_traits>

namespace qpm::serial {

namespace {

// Every layout is listed once, field by field in packet order; decoding and encoding both walk
// this one list, so the two directions cannot disagree.
template <class P, class F> void eachField(P& p, F&& f) {
    using T = std::remove_const_t<P>;
    // write passes a const struct, so T drops the const before the comparisons; with it, no branch
    // would match. The comma operator runs the calls left to right, which the callers' running
    // offset relies on.
    if constexpr (std::is_same_v<T, BitRate>) {
        f(p.usBitRate);
    } else if constexpr (std::is_same_v<T, LineControl>) {
        f(p.bDataBits), f(p.bParity), f(p.bStopBits), f(p.fTransBreak);
    } else if constexpr (std::is_same_v<T, LineSettings>) {
        f(p.bDataBits), f(p.bParity), f(p.bStopBits);
    } else if constexpr (std::is_same_v<T, QryExBitRate>) {
        f(p.CurrentBitRate), f(p.FractCurrentBitRate), f(p.bAlignCurrent);
        f(p.MinimumBitRate), f(p.FractMinBitRate), f(p.bAlignMin);
        f(p.MaxBitRate), f(p.FractMaxBitRate), f(p.bAlignMax);
    } else if constexpr (std::is_same_v<T, ExtBitRate>) {
        f(p.CurrentBitRate), f(p.FractCurrentBitRate), f(p.bAlignCurrent);
    } else if constexpr (std::is_same_v<T, TransmitImmediate>) {
        f(p.bChar);
    } else if constexpr (std::is_same_v<T, ModemStatus>) {
        f(p.fbModemOn), f(p.fbModemOff);
    } else if constexpr (std::is_same_v<T, ComError>) {
        f(p.usComError);
    } else if constexpr (std::is_same_v<T, ComEvent>) {
        f(p.usComEvent);
    } else if constexpr (std::is_same_v<T, ComStatus>) {
        f(p.fbComStatus);
    } else if constexpr (std::is_same_v<T, TransmitStatus>) {
        f(p.fbTransmitStatus);
    } else if constexpr (std::is_same_v<T, ModemOutput>) {
        f(p.fbModemOutput);
    } else if constexpr (std::is_same_v<T, ModemInput>) {
        f(p.fbModemInput);
    } else if constexpr (std::is_same_v<T, RxQueue>) {
        f(p.cch), f(p.cb);
    } else if constexpr (std::is_same_v<T, DcbInfo>) {
        f(p.usWriteTimeout), f(p.usReadTimeout), f(p.fbCtlHndShake), f(p.fbFlowReplace);
        f(p.fbTimeout), f(p.bErrorReplacementChar), f(p.bBreakReplacementChar);
        f(p.bXONChar), f(p.bXOFFChar);
    } else if constexpr (std::is_same_v<T, EnhancedModeParams>) {
        f(p.EnhancedFlags), f(p.abFiller[0]), f(p.abFiller[1]), f(p.abFiller[2]);
        f(p.Reserved);
    } else {
        // The condition depends on T, so it fails only when this branch is instantiated: a struct
        // without a branch stops the build.
        static_assert(sizeof(T) == 0, "no layout for this packet");
    }
}

template <class T> std::optional<T> read(std::span<const std::uint8_t> bytes) {
    // The only bounds check: the fields eachField visits must add up to no more than kSize, or the
    // lambda would index past the span.
    if (bytes.size() < T::kSize) {
        return std::nullopt;
    }
    T p{};
    std::size_t at = 0;
    eachField(p, [&](auto& field) {
        using F = std::remove_reference_t<decltype(field)>;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < sizeof(F); ++i) {
            // Low byte first: the bytes 0x80 0x25 give 0x80 | 0x2500 = 0x2580, a rate of 9600. The
            // cast to unsigned keeps a fourth byte, shifted by 24, out of the sign bit of int.
            v |= static_cast<std::uint32_t>(bytes[at++]) << (8 * i);
        }
        field = static_cast<F>(v);
    });
    return p;
}

template <class T> bool write(const T& p, std::span<std::uint8_t> out) {
    if (out.size() < T::kSize) {
        return false;
    }
    std::size_t at = 0;
    eachField(p, [&](const auto& field) {
        using F = std::remove_cvref_t<decltype(field)>;
        const auto v = static_cast<std::uint32_t>(field);
        for (std::size_t i = 0; i < sizeof(F); ++i) {
            // The cast keeps the low eight bits of each shift: 9600 goes out as 0x80, then 0x25,
            // the order read expects.
            out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    });
    return true;
}

constexpr std::size_t kNone = 0;

// After the function code, each row holds the parameter size and two data sizes. The data sizes
// differ for break on, break off and modem control, 0 against 2, and for the DCB query, 11 against
// 12, where the larger counts the filler byte that the fields of DcbInfo leave out.
constexpr FunctionLayout kLayouts[] = {
    {fn::kSetBitRate, BitRate::kSize, kNone, kNone},
    {fn::kSetLineCtrl, LineSettings::kSize, kNone, kNone},
    {fn::kExtSetBitRate, ExtBitRate::kSize, kNone, kNone},
    {fn::kTransmitImmediate, TransmitImmediate::kSize, kNone, kNone},
    {fn::kSetBreakOff, kNone, kNone, ComError::kSize},
    {fn::kSetModemCtrl, ModemStatus::kSize, kNone, ModemStatus::kSize},
    {fn::kStopTransmit, kNone, kNone, kNone},
    {fn::kStartTransmit, kNone, kNone, kNone},
    {fn::kSetBreakOn, kNone, kNone, ComError::kSize},
    {fn::kSetDcbInfo, DcbInfo::kSize, kNone, kNone},
    {fn::kSetEnhancedMode, EnhancedModeParams::kSize, kNone, kNone},
    {fn::kGetBitRate, kNone, BitRate::kSize, BitRate::kSize},
    {fn::kGetLineCtrl, kNone, LineControl::kSize, LineControl::kSize},
    {fn::kExtGetBitRate, kNone, QryExBitRate::kSize, QryExBitRate::kSize},
    {fn::kGetComStatus, kNone, ComStatus::kSize, ComStatus::kSize},
    {fn::kGetTransmitStatus, kNone, TransmitStatus::kSize, TransmitStatus::kSize},
    {fn::kGetModemOutput, kNone, ModemOutput::kSize, ModemOutput::kSize},
    {fn::kGetModemInput, kNone, ModemInput::kSize, ModemInput::kSize},
    {fn::kGetInQueue, kNone, RxQueue::kSize, RxQueue::kSize},
    {fn::kGetOutQueue, kNone, RxQueue::kSize, RxQueue::kSize},
    {fn::kGetComError, kNone, ComError::kSize, ComError::kSize},
    {fn::kGetComEvent, kNone, ComEvent::kSize, ComEvent::kSize},
    {fn::kGetDcbInfo, kNone, DcbInfo::kSize, DcbInfo::kStorageSize},
    {fn::kGetEnhancedMode, kNone, EnhancedModeParams::kSize, EnhancedModeParams::kSize},
};

} // namespace

// Scans the table in order and answers the first match, or null for a code with no row. The
// pointer refers to static storage, so it stays valid and must not be freed.
const FunctionLayout* layoutOf(std::uint8_t function) {
    for (const auto& layout : kLayouts) {
        if (layout.function == function) {
            return &layout;
        }
    }
    return nullptr;
}

std::span<const FunctionLayout> allLayouts() {
    return kLayouts;
}

// T appears only in decode's return type, so callers name it and the macro specializes the
// template; encode takes a T as its argument, so an ordinary overload is enough.
#define QV_PACKET(T)                                                                               \
    template <> std::optional<T> decode<T>(std::span<const std::uint8_t> bytes) {                  \
        return read<T>(bytes);                                                                     \
    }                                                                                              \
    bool encode(const T& p, std::span<std::uint8_t> out) {                                         \
        return write(p, out);                                                                      \
    }

QV_PACKET(BitRate)
QV_PACKET(LineControl)
QV_PACKET(LineSettings)
QV_PACKET(QryExBitRate)
QV_PACKET(ExtBitRate)
QV_PACKET(TransmitImmediate)
QV_PACKET(ModemStatus)
QV_PACKET(ComError)
QV_PACKET(ComEvent)
QV_PACKET(ComStatus)
QV_PACKET(TransmitStatus)
QV_PACKET(ModemOutput)
QV_PACKET(ModemInput)
QV_PACKET(RxQueue)
QV_PACKET(DcbInfo)
QV_PACKET(EnhancedModeParams)

#undef QV_PACKET

} // namespace qpm::serial
