// The named bits of the category-1 packets: modem signals, status, error and event words, and
// the flags of the device control block and of enhanced mode.
#pragma once

#include <cstdint>

namespace qpm::serial {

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

} // namespace qpm::serial
