// One open terminal device as a port: its session and the handlers of the category-1 functions,
// one for each row of serial/functions.h, and what they share. The gate (serial/dispatch.h) has
// checked and decoded the packets; a handler's answer is written only when it succeeds.
#pragma once

#include "serial/dispatch.h"
#include "serial/port.h"
#include "serial/tty/session.h"

#include <cstdint>

namespace qpm::serial::tty {

class TtyPort final : public Port {
  public:
    explicit TtyPort(Session session);
    ~TtyPort() override;
    TtyPort(const TtyPort&) = delete;
    TtyPort& operator=(const TtyPort&) = delete;

    Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                 std::span<std::uint8_t> data) override;
    Result close() override;
    // The data path (data_path.cpp): the terminal's descriptor, never waiting.
    std::uint32_t write(std::span<const std::uint8_t> bytes, std::size_t& written) override;
    std::uint32_t read(std::span<std::uint8_t> into, std::size_t& got) override;
    std::optional<LineCounters> counters() override;

    // One handler per function of serial/functions.h, called by the gate from ioctl(); each
    // group lives in the file its heading names.

    // ---- Bit rate (rate_functions.cpp) ----------------------------------------------------------
    // Bit rate: 41h/61h and the extended 43h/63h.
    std::uint32_t handle(On<fn::kSetBitRate>, const BitRate&);
    std::uint32_t handle(On<fn::kGetBitRate>, BitRate&);
    std::uint32_t handle(On<fn::kExtSetBitRate>, const ExtBitRate&);
    std::uint32_t handle(On<fn::kExtGetBitRate>, QryExBitRate&);

    // ---- Line (line_functions.cpp) --------------------------------------------------------------
    // Data bits, parity and stop bits: 42h/62h.
    std::uint32_t handle(On<fn::kSetLineCtrl>, const LineSettings&);
    std::uint32_t handle(On<fn::kGetLineCtrl>, LineControl&);

    // ---- Transmitter and break (transmit_functions.cpp) -----------------------------------------
    // The transmitter: a byte at once (44h), held and released as by XOFF and XON (47h/48h),
    // break off and on (45h/4Bh).
    std::uint32_t handle(On<fn::kTransmitImmediate>, const TransmitImmediate&);
    std::uint32_t handle(On<fn::kStopTransmit>);
    std::uint32_t handle(On<fn::kStartTransmit>);
    std::uint32_t handle(On<fn::kSetBreakOff>, ComError&);
    std::uint32_t handle(On<fn::kSetBreakOn>, ComError&);

    // ---- Modem lines (modem_functions.cpp) ------------------------------------------------------
    // Modem lines: DTR and RTS out (46h/66h), CTS, DSR, RI and DCD in (67h).
    std::uint32_t handle(On<fn::kSetModemCtrl>, const ModemStatus&, ComError&);
    std::uint32_t handle(On<fn::kGetModemOutput>, ModemOutput&);
    std::uint32_t handle(On<fn::kGetModemInput>, ModemInput&);

    // ---- Status, queues, error and event words (status_functions.cpp) ---------------------------
    // What the port reports: COM status (64h), transmit status (65h), queue counts (68h/69h), and
    // the error (6Dh) and event (72h) words counted since each was last read.
    std::uint32_t handle(On<fn::kGetComStatus>, ComStatus&);
    std::uint32_t handle(On<fn::kGetTransmitStatus>, TransmitStatus&);
    std::uint32_t handle(On<fn::kGetInQueue>, RxQueue&);
    std::uint32_t handle(On<fn::kGetOutQueue>, RxQueue&);
    std::uint32_t handle(On<fn::kGetComError>, ComError&);
    std::uint32_t handle(On<fn::kGetComEvent>, ComEvent&);

    // ---- Device control block (dcb_functions.cpp) -----------------------------------------------
    // The device control block (53h/73h) on termios: timeouts on VMIN/VTIME, handshake and flow
    // control on CRTSCTS, IXON and IXOFF, XON and XOFF on the start and stop characters.
    std::uint32_t handle(On<fn::kSetDcbInfo>, const DcbPacket&);
    std::uint32_t handle(On<fn::kGetDcbInfo>, DcbPacket&);

    // ---- Enhanced mode (enhanced_functions.cpp) -------------------------------------------------
    // Enhanced mode (54h/74h): the kernel owns the UART's FIFO and DMA, so there is none to offer.
    std::uint32_t handle(On<fn::kSetEnhancedMode>, const EnhancedModeParams&);
    std::uint32_t handle(On<fn::kGetEnhancedMode>, EnhancedModeParams&);

  private:
    Session session_;
};

// The 66h byte from TIOCM_* bits.
std::uint8_t modemOutputOf(int lines);

// The words from the growth of the counters between two readings.
std::uint16_t errorWord(const Counters& since, const Counters& now);
std::uint16_t eventWord(const Counters& since, const Counters& now, bool transmitterEmpty);
// The error word as 6Dh would now report it, without clearing it (0 where nothing counts).
std::uint16_t pendingErrorWord(const Session& session);

} // namespace qpm::serial::tty
