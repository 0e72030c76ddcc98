// The layouts of the category-1 packets: one plain struct per layout, and its codec.
//
// Each layout lists its fields once, in packet order (`fields`); decoding and encoding both walk
// that one list, so the two directions cannot disagree. Packets are little-endian byte sequences,
// read and built byte by byte. `decode` answers nothing when the bytes are too short for the
// layout; `encode` answers false and writes nothing when the room is too small. Extra bytes are
// ignored on decode and left untouched on encode.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qpm::serial {

// 41h parameter, 61h data.
struct BitRate {
    std::uint16_t usBitRate = 0;
    static constexpr std::size_t kSize = 2;
    static constexpr auto fields(auto& p) { return std::tie(p.usBitRate); }
};

// 62h data. The break flag is 1 while break is on.
struct LineControl {
    std::uint8_t bDataBits = 8; // 5..8
    std::uint8_t bParity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t bStopBits = 0; // 0 one, 1 one and a half, 2 two
    std::uint8_t fTransBreak = 0;
    static constexpr std::size_t kSize = 4;
    static constexpr auto fields(auto& p) {
        return std::tie(p.bDataBits, p.bParity, p.bStopBits, p.fTransBreak);
    }
};
// 42h parameter: the first three bytes of LineControl. A fourth byte, as the program sends,
// is not read: break is switched only by 4Bh and 45h.
struct LineSettings {
    std::uint8_t bDataBits = 8;
    std::uint8_t bParity = 0;
    std::uint8_t bStopBits = 0;
    static constexpr std::size_t kSize = 3;
    static constexpr auto fields(auto& p) { return std::tie(p.bDataBits, p.bParity, p.bStopBits); }
};
namespace parity {
constexpr std::uint8_t kNone = 0, kOdd = 1, kEven = 2, kMark = 3, kSpace = 4;
}
namespace stop_bits {
constexpr std::uint8_t kOne = 0, kOneAndHalf = 1, kTwo = 2;
}

// 63h data: each rate is a 16-bit whole part, an 8-bit fraction and an alignment byte.
struct QryExBitRate {
    std::uint16_t CurrentBitRate = 0;
    std::uint8_t FractCurrentBitRate = 0;
    std::uint8_t bAlignCurrent = 0;
    std::uint16_t MinimumBitRate = 0;
    std::uint8_t FractMinBitRate = 0;
    std::uint8_t bAlignMin = 0;
    std::uint16_t MaxBitRate = 0;
    std::uint8_t FractMaxBitRate = 0;
    std::uint8_t bAlignMax = 0;
    static constexpr std::size_t kSize = 12;
    static constexpr auto fields(auto& p) {
        return std::tie(p.CurrentBitRate, p.FractCurrentBitRate, p.bAlignCurrent, p.MinimumBitRate,
                        p.FractMinBitRate, p.bAlignMin, p.MaxBitRate, p.FractMaxBitRate,
                        p.bAlignMax);
    }
};
// 43h parameter: the first four bytes of QryExBitRate (the program sends all twelve, with the
// minimum and maximum as it queried them; they are not read). The program stores the typed
// fraction as a 16-bit number, so a nonzero alignment byte is a fraction above 255.
struct ExtBitRate {
    std::uint16_t CurrentBitRate = 0;
    std::uint8_t FractCurrentBitRate = 0;
    std::uint8_t bAlignCurrent = 0;
    static constexpr std::size_t kSize = 4;
    static constexpr auto fields(auto& p) {
        return std::tie(p.CurrentBitRate, p.FractCurrentBitRate, p.bAlignCurrent);
    }
};

// 44h parameter: the byte to send at once (the program passes four bytes; only the first is
// read).
struct TransmitImmediate {
    std::uint8_t bChar = 0;
    static constexpr std::size_t kSize = 1;
    static constexpr auto fields(auto& p) { return std::tie(p.bChar); }
};

// 46h parameter: a 1 bit of fbModemOn raises that signal, a 0 bit of fbModemOff drops it; a
// signal both raised and dropped is refused with 87. Its data packet receives the COM error word
// (ComError), which stays pending for 6Dh.
struct ModemStatus {
    std::uint8_t fbModemOn = 0;
    std::uint8_t fbModemOff = 0xFF;
    static constexpr std::size_t kSize = 2;
    static constexpr auto fields(auto& p) { return std::tie(p.fbModemOn, p.fbModemOff); }
};

// 45h and 4Bh data: the COM error word, as far as the packet holds it (the program passes one
// byte, which carries every defined error bit). Reading it here does not clear it; 6Dh does.
// 6Dh data: the COM error word, cleared by the query.
struct ComError {
    std::uint16_t usComError = 0;
    static constexpr std::size_t kSize = 2;
    static constexpr auto fields(auto& p) { return std::tie(p.usComError); }
};

// 72h data: the COM event word, cleared by the query.
struct ComEvent {
    std::uint16_t usComEvent = 0;
    static constexpr std::size_t kSize = 2;
    static constexpr auto fields(auto& p) { return std::tie(p.usComEvent); }
};

// 64h data.
struct ComStatus {
    std::uint8_t fbComStatus = 0;
    static constexpr std::size_t kSize = 1;
    static constexpr auto fields(auto& p) { return std::tie(p.fbComStatus); }
};

// 65h data.
struct TransmitStatus {
    std::uint8_t fbTransmitStatus = 0;
    static constexpr std::size_t kSize = 1;
    static constexpr auto fields(auto& p) { return std::tie(p.fbTransmitStatus); }
};

// 66h data.
struct ModemOutput {
    std::uint8_t fbModemOutput = 0;
    static constexpr std::size_t kSize = 1;
    static constexpr auto fields(auto& p) { return std::tie(p.fbModemOutput); }
};

// 67h data.
struct ModemInput {
    std::uint8_t fbModemInput = 0;
    static constexpr std::size_t kSize = 1;
    static constexpr auto fields(auto& p) { return std::tie(p.fbModemInput); }
};

// 68h (receive) and 69h (transmit) data.
struct RxQueue {
    std::uint16_t cch = 0; // characters in the queue
    std::uint16_t cb = 0;  // size of the queue
    static constexpr std::size_t kSize = 4;
    static constexpr auto fields(auto& p) { return std::tie(p.cch, p.cb); }
};

// 53h parameter, 73h data: eleven bytes of fields. The program keeps the packet in twelve bytes
// and sends the twelfth, a filler with no meaning, with most of its set requests; a driver that
// keeps it reads and writes it only when the packet is long enough (kStorageSize, DcbPacket).
struct DcbInfo {
    std::uint16_t usWriteTimeout = 0;
    std::uint16_t usReadTimeout = 0;
    std::uint8_t fbCtlHndShake = 0;
    std::uint8_t fbFlowReplace = 0;
    std::uint8_t fbTimeout = 0;
    std::uint8_t bErrorReplacementChar = 0;
    std::uint8_t bBreakReplacementChar = 0;
    std::uint8_t bXONChar = 0;
    std::uint8_t bXOFFChar = 0;
    static constexpr std::size_t kSize = 11;
    static constexpr std::size_t kStorageSize = 12;
    static constexpr auto fields(auto& p) {
        return std::tie(p.usWriteTimeout, p.usReadTimeout, p.fbCtlHndShake, p.fbFlowReplace,
                        p.fbTimeout, p.bErrorReplacementChar, p.bBreakReplacementChar, p.bXONChar,
                        p.bXOFFChar);
    }
};

// The 53h and 73h packets as a driver handles them: the block, and the filler byte after it when
// the packet has room for one (on 53h: when it was sent; on 73h: it is written only then).
struct DcbPacket {
    DcbInfo dcb;
    std::optional<std::uint8_t> filler;
};

// 54h parameter, 74h data.
struct EnhancedModeParams {
    std::uint8_t EnhancedFlags = 0;
    std::array<std::uint8_t, 3> abFiller{};
    std::uint32_t Reserved = 0;
    static constexpr std::size_t kSize = 8;
    static constexpr auto fields(auto& p) {
        return std::tie(p.EnhancedFlags, p.abFiller[0], p.abFiller[1], p.abFiller[2], p.Reserved);
    }
};

// ---- Codec --------------------------------------------------------------------------------

// A layout: a struct that lists its fields, whose sizes add up to its size.
template <class T>
concept PacketLayout = requires(T& p) {
    { T::kSize } -> std::convertible_to<std::size_t>;
    T::fields(p);
};

namespace packet_detail {

template <class T> constexpr std::size_t fieldBytes() {
    using Fields = decltype(T::fields(std::declval<T&>()));
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return (sizeof(std::remove_reference_t<std::tuple_element_t<I, Fields>>) + ... + 0);
    }
    (std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

} // namespace packet_detail

template <PacketLayout T> std::optional<T> decode(std::span<const std::uint8_t> bytes) {
    static_assert(packet_detail::fieldBytes<T>() == T::kSize, "the fields do not fill the layout");
    if (bytes.size() < T::kSize) {
        return std::nullopt;
    }
    T p{};
    std::size_t at = 0;
    const auto read = [&](auto& field) {
        using F = std::remove_reference_t<decltype(field)>;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < sizeof(F); ++i) {
            v |= static_cast<std::uint32_t>(bytes[at++]) << (8 * i);
        }
        field = static_cast<F>(v);
    };
    std::apply([&](auto&... field) { (read(field), ...); }, T::fields(p));
    return p;
}

template <PacketLayout T> bool encode(const T& p, std::span<std::uint8_t> out) {
    static_assert(packet_detail::fieldBytes<T>() == T::kSize, "the fields do not fill the layout");
    if (out.size() < T::kSize) {
        return false;
    }
    std::size_t at = 0;
    const auto write = [&](const auto& field) {
        using F = std::remove_cvref_t<decltype(field)>;
        const auto v = static_cast<std::uint32_t>(field);
        for (std::size_t i = 0; i < sizeof(F); ++i) {
            out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    std::apply([&](const auto&... field) { (write(field), ...); }, T::fields(p));
    return true;
}

// Writes as much of `p` as `out` holds, at most T::kSize bytes: for answers that the program
// receives in a shorter packet than their layout (the COM error word of 45h/4Bh in one byte).
template <PacketLayout T> std::size_t encodePrefix(const T& p, std::span<std::uint8_t> out) {
    std::array<std::uint8_t, T::kSize> whole{};
    encode(p, whole);
    const std::size_t n = out.size() < whole.size() ? out.size() : whole.size();
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = whole[i];
    }
    return n;
}

} // namespace qpm::serial
