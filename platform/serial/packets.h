// The category-1 packets: one plain struct per packet layout, its codec, and the named bits.
//
// This is the single definition of the layouts that the program sends and every driver reads.
// Packets are little-endian byte sequences, read and built byte by byte. `decode` answers
// nothing when the bytes are too short for the layout; `encode` answers false and writes nothing
// when the room is too small. Extra bytes are ignored on decode and left untouched on encode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// What a function reads from its parameter packet and writes to its data packet, in bytes.
// A request whose parameter packet is shorter than parmMin, or whose data packet is shorter than
// dataMin, is refused with 87. A driver writes at most min(data.size(), dataLength) bytes.
struct FunctionLayout {
    std::uint8_t function;
    std::size_t parmMin;
    std::size_t dataMin;
    std::size_t dataLength;
};
// Every function of category 1 this system knows; null for any other (refused with 22).
const FunctionLayout* layoutOf(std::uint8_t function);
std::span<const FunctionLayout> allLayouts();

// ---- Layouts ------------------------------------------------------------------------------

// 41h parameter, 61h data.
struct BitRate {
    std::uint16_t usBitRate = 0;
    static constexpr std::size_t kSize = 2;
};

// 62h data. The break flag is 1 while break is on.
struct LineControl {
    std::uint8_t bDataBits = 8; // 5..8
    std::uint8_t bParity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t bStopBits = 0; // 0 one, 1 one and a half, 2 two
    std::uint8_t fTransBreak = 0;
    static constexpr std::size_t kSize = 4;
};
// 42h parameter: the first three bytes of LineControl. A fourth byte, as the program sends,
// is not read: break is switched only by 4Bh and 45h.
struct LineSettings {
    std::uint8_t bDataBits = 8;
    std::uint8_t bParity = 0;
    std::uint8_t bStopBits = 0;
    static constexpr std::size_t kSize = 3;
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
};
// 43h parameter: the first four bytes of QryExBitRate (the program sends all twelve, with the
// minimum and maximum as it queried them; they are not read). The program stores the typed
// fraction as a 16-bit number, so a nonzero alignment byte is a fraction above 255.
struct ExtBitRate {
    std::uint16_t CurrentBitRate = 0;
    std::uint8_t FractCurrentBitRate = 0;
    std::uint8_t bAlignCurrent = 0;
    static constexpr std::size_t kSize = 4;
};

// 44h parameter: the byte to send at once (the program passes four bytes; only the first is
// read).
struct TransmitImmediate {
    std::uint8_t bChar = 0;
    static constexpr std::size_t kSize = 1;
};

// 46h parameter: a 1 bit of fbModemOn raises that signal, a 0 bit of fbModemOff drops it; a
// signal both raised and dropped is refused with 87. Its data packet receives the COM error word
// (ComError), which stays pending for 6Dh.
struct ModemStatus {
    std::uint8_t fbModemOn = 0;
    std::uint8_t fbModemOff = 0xFF;
    static constexpr std::size_t kSize = 2;
};

// 45h and 4Bh data: the COM error word, as far as the packet holds it (the program passes one
// byte, which carries every defined error bit). Reading it here does not clear it; 6Dh does.
// 6Dh data: the COM error word, cleared by the query.
struct ComError {
    std::uint16_t usComError = 0;
    static constexpr std::size_t kSize = 2;
};

// 72h data: the COM event word, cleared by the query.
struct ComEvent {
    std::uint16_t usComEvent = 0;
    static constexpr std::size_t kSize = 2;
};

// 64h data.
struct ComStatus {
    std::uint8_t fbComStatus = 0;
    static constexpr std::size_t kSize = 1;
};

// 65h data.
struct TransmitStatus {
    std::uint8_t fbTransmitStatus = 0;
    static constexpr std::size_t kSize = 1;
};

// 66h data.
struct ModemOutput {
    std::uint8_t fbModemOutput = 0;
    static constexpr std::size_t kSize = 1;
};

// 67h data.
struct ModemInput {
    std::uint8_t fbModemInput = 0;
    static constexpr std::size_t kSize = 1;
};

// 68h (receive) and 69h (transmit) data.
struct RxQueue {
    std::uint16_t cch = 0; // characters in the queue
    std::uint16_t cb = 0;  // size of the queue
    static constexpr std::size_t kSize = 4;
};

// 53h parameter, 73h data: eleven bytes of fields. The program keeps the packet in twelve bytes
// and sends the twelfth, a filler with no meaning, with most of its set requests; a driver that
// keeps it reads and writes it only when the packet is long enough (kStorageSize).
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
};

// 54h parameter, 74h data.
struct EnhancedModeParams {
    std::uint8_t EnhancedFlags = 0;
    std::array<std::uint8_t, 3> abFiller{};
    std::uint32_t Reserved = 0;
    static constexpr std::size_t kSize = 8;
};

// ---- Bits ---------------------------------------------------------------------------------

// 66h data and the 46h masks.
namespace modem_out {
constexpr std::uint8_t kDtr = 0x01;
constexpr std::uint8_t kRts = 0x02;
constexpr std::uint8_t kSignals = kDtr | kRts;
} // namespace modem_out

// 67h data.
namespace modem_in {
constexpr std::uint8_t kCts = 0x10;
constexpr std::uint8_t kDsr = 0x20;
constexpr std::uint8_t kRi = 0x40;
constexpr std::uint8_t kDcd = 0x80;
} // namespace modem_in

// 64h data: why the transmitter or receiver waits.
namespace com_status {
constexpr std::uint8_t kTxWaitCts = 0x01;
constexpr std::uint8_t kTxWaitDsr = 0x02;
constexpr std::uint8_t kTxWaitDcd = 0x04;
constexpr std::uint8_t kTxWaitXoffReceived = 0x08;
constexpr std::uint8_t kTxWaitXoffSent = 0x10;
constexpr std::uint8_t kTxWaitBreak = 0x20;
constexpr std::uint8_t kImmediateWaiting = 0x40;
constexpr std::uint8_t kRxWaitDsr = 0x80;
} // namespace com_status

// 65h data.
namespace tx_status {
constexpr std::uint8_t kWriteQueued = 0x01;
constexpr std::uint8_t kTxQueueData = 0x02;
constexpr std::uint8_t kTxBusy = 0x04;
constexpr std::uint8_t kImmediateWaiting = 0x08;
constexpr std::uint8_t kWaitToSendXon = 0x10;
constexpr std::uint8_t kWaitToSendXoff = 0x20;
} // namespace tx_status

// 6Dh data (and 45h/4Bh).
namespace com_error {
constexpr std::uint16_t kRxQueueOverrun = 0x0001;
constexpr std::uint16_t kRxHardwareOverrun = 0x0002;
constexpr std::uint16_t kParity = 0x0004;
constexpr std::uint16_t kFraming = 0x0008;
} // namespace com_error

// 72h data.
namespace com_event {
constexpr std::uint16_t kCharReceived = 0x0001;
constexpr std::uint16_t kRxTimeout = 0x0002;
constexpr std::uint16_t kLastCharSent = 0x0004;
constexpr std::uint16_t kCtsChanged = 0x0008;
constexpr std::uint16_t kDsrChanged = 0x0010;
constexpr std::uint16_t kDcdChanged = 0x0020;
constexpr std::uint16_t kBreak = 0x0040;
constexpr std::uint16_t kLineError = 0x0080; // parity, framing or receive hardware overrun
constexpr std::uint16_t kRingTrailingEdge = 0x0100;
} // namespace com_event

// DcbInfo::fbCtlHndShake.
namespace hndshake {
constexpr std::uint8_t kDtrModeMask = 0x03;
constexpr std::uint8_t kDtrOff = 0x00;
constexpr std::uint8_t kDtrOn = 0x01;
constexpr std::uint8_t kDtrInputHandshake = 0x02;
constexpr std::uint8_t kCtsOutput = 0x08;
constexpr std::uint8_t kDsrOutput = 0x10;
constexpr std::uint8_t kDcdOutput = 0x20;
constexpr std::uint8_t kDsrInputSensitivity = 0x40;
} // namespace hndshake

// DcbInfo::fbFlowReplace.
namespace flow {
constexpr std::uint8_t kAutoTransmit = 0x01;
constexpr std::uint8_t kAutoReceive = 0x02;
constexpr std::uint8_t kErrorReplacement = 0x04;
constexpr std::uint8_t kNullStripping = 0x08;
constexpr std::uint8_t kBreakReplacement = 0x10;
constexpr std::uint8_t kFullDuplex = 0x20;
constexpr std::uint8_t kRtsModeMask = 0xC0;
constexpr std::uint8_t kRtsOff = 0x00;
constexpr std::uint8_t kRtsOn = 0x40;
constexpr std::uint8_t kRtsInputHandshake = 0x80;
constexpr std::uint8_t kRtsToggle = 0xC0;
} // namespace flow

// DcbInfo::fbTimeout.
namespace timeout {
constexpr std::uint8_t kWriteInfinite = 0x01;
constexpr std::uint8_t kReadModeMask = 0x06;
constexpr std::uint8_t kReadNormal = 0x02;
constexpr std::uint8_t kReadWaitForSomething = 0x04;
constexpr std::uint8_t kReadNoWait = 0x06;
constexpr std::uint8_t kBufferingMask = 0x18;
constexpr std::uint8_t kBufferingUnsupported = 0x00;
constexpr std::uint8_t kBufferingDisabled = 0x08;
constexpr std::uint8_t kBufferingEnabled = 0x10;
constexpr std::uint8_t kBufferingAuto = 0x18;
constexpr std::uint8_t kTriggerMask = 0x60;
constexpr std::uint8_t kTrigger1 = 0x00;
constexpr std::uint8_t kTrigger4 = 0x20;
constexpr std::uint8_t kTrigger8 = 0x40;
constexpr std::uint8_t kTrigger14 = 0x60;
constexpr std::uint8_t kTxLoad16 = 0x80;
} // namespace timeout

// EnhancedModeParams::EnhancedFlags. The two DMA fields take 0 (disabled), 1 (enabled) or
// 2 (channel dedicated); 3 is no value.
namespace enhanced {
constexpr std::uint8_t kSupported = 0x01; // reported by the driver
constexpr std::uint8_t kEnabled = 0x02;
constexpr std::uint8_t kDmaRxMask = 0x0C;
constexpr int kDmaRxShift = 2;
constexpr std::uint8_t kDmaTxMask = 0x30;
constexpr int kDmaTxShift = 4;
constexpr std::uint8_t kDmaRxActive = 0x40; // reported by the driver
constexpr std::uint8_t kDmaTxActive = 0x80; // reported by the driver
} // namespace enhanced

// ---- Codec --------------------------------------------------------------------------------

template <class T> std::optional<T> decode(std::span<const std::uint8_t> bytes);

template <> std::optional<BitRate> decode<BitRate>(std::span<const std::uint8_t>);
template <> std::optional<LineControl> decode<LineControl>(std::span<const std::uint8_t>);
template <> std::optional<LineSettings> decode<LineSettings>(std::span<const std::uint8_t>);
template <> std::optional<QryExBitRate> decode<QryExBitRate>(std::span<const std::uint8_t>);
template <> std::optional<ExtBitRate> decode<ExtBitRate>(std::span<const std::uint8_t>);
template <>
std::optional<TransmitImmediate> decode<TransmitImmediate>(std::span<const std::uint8_t>);
template <> std::optional<ModemStatus> decode<ModemStatus>(std::span<const std::uint8_t>);
template <> std::optional<ComError> decode<ComError>(std::span<const std::uint8_t>);
template <> std::optional<ComEvent> decode<ComEvent>(std::span<const std::uint8_t>);
template <> std::optional<ComStatus> decode<ComStatus>(std::span<const std::uint8_t>);
template <> std::optional<TransmitStatus> decode<TransmitStatus>(std::span<const std::uint8_t>);
template <> std::optional<ModemOutput> decode<ModemOutput>(std::span<const std::uint8_t>);
template <> std::optional<ModemInput> decode<ModemInput>(std::span<const std::uint8_t>);
template <> std::optional<RxQueue> decode<RxQueue>(std::span<const std::uint8_t>);
template <> std::optional<DcbInfo> decode<DcbInfo>(std::span<const std::uint8_t>);
template <>
std::optional<EnhancedModeParams> decode<EnhancedModeParams>(std::span<const std::uint8_t>);

bool encode(const BitRate& p, std::span<std::uint8_t> out);
bool encode(const LineControl& p, std::span<std::uint8_t> out);
bool encode(const LineSettings& p, std::span<std::uint8_t> out);
bool encode(const QryExBitRate& p, std::span<std::uint8_t> out);
bool encode(const ExtBitRate& p, std::span<std::uint8_t> out);
bool encode(const TransmitImmediate& p, std::span<std::uint8_t> out);
bool encode(const ModemStatus& p, std::span<std::uint8_t> out);
bool encode(const ComError& p, std::span<std::uint8_t> out);
bool encode(const ComEvent& p, std::span<std::uint8_t> out);
bool encode(const ComStatus& p, std::span<std::uint8_t> out);
bool encode(const TransmitStatus& p, std::span<std::uint8_t> out);
bool encode(const ModemOutput& p, std::span<std::uint8_t> out);
bool encode(const ModemInput& p, std::span<std::uint8_t> out);
bool encode(const RxQueue& p, std::span<std::uint8_t> out);
bool encode(const DcbInfo& p, std::span<std::uint8_t> out);
bool encode(const EnhancedModeParams& p, std::span<std::uint8_t> out);

// Writes as much of `p` as `out` holds, at most T::kSize bytes: for answers that the program
// receives in a shorter packet than their layout (the COM error word of 45h/4Bh in one byte).
template <class T> std::size_t encodePrefix(const T& p, std::span<std::uint8_t> out) {
    std::array<std::uint8_t, T::kSize> whole{};
    encode(p, whole);
    const std::size_t n = out.size() < whole.size() ? out.size() : whole.size();
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = whole[i];
    }
    return n;
}

} // namespace qpm::serial
