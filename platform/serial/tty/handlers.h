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
    Result handle(On<fn::kSetBitRate>, const BitRate&);
    Result handle(On<fn::kGetBitRate>, BitRate&);
    Result handle(On<fn::kExtSetBitRate>, const ExtBitRate&);
    Result handle(On<fn::kExtGetBitRate>, QryExBitRate&);

    // ---- Line (line_functions.cpp) --------------------------------------------------------------
    // Data bits, parity and stop bits: 42h/62h.
    Result handle(On<fn::kSetLineCtrl>, const LineSettings&);
    Result handle(On<fn::kGetLineCtrl>, LineControl&);

    // ---- Transmitter and break (transmit_functions.cpp) -----------------------------------------
    // The transmitter: a byte at once (44h), held and released as by XOFF and XON (47h/48h),
    // break off and on (45h/4Bh).
    Result handle(On<fn::kTransmitImmediate>, const TransmitImmediate&);
    Result handle(On<fn::kStopTransmit>);
    Result handle(On<fn::kStartTransmit>);
    Result handle(On<fn::kSetBreakOff>, ComError&);
    Result handle(On<fn::kSetBreakOn>, ComError&);

    // ---- Modem lines (modem_functions.cpp) ------------------------------------------------------
    // Modem lines: DTR and RTS out (46h/66h), CTS, DSR, RI and DCD in (67h).
    Result handle(On<fn::kSetModemCtrl>, const ModemStatus&, ComError&);
    Result handle(On<fn::kGetModemOutput>, ModemOutput&);
    Result handle(On<fn::kGetModemInput>, ModemInput&);

    // ---- Status, queues, error and event words (status_functions.cpp) ---------------------------
    // What the port reports: COM status (64h), transmit status (65h), queue counts (68h/69h), and
    // the error (6Dh) and event (72h) words counted since each was last read.
    Result handle(On<fn::kGetComStatus>, ComStatus&);
    Result handle(On<fn::kGetTransmitStatus>, TransmitStatus&);
    Result handle(On<fn::kGetInQueue>, RxQueue&);
    Result handle(On<fn::kGetOutQueue>, RxQueue&);
    Result handle(On<fn::kGetComError>, ComError&);
    Result handle(On<fn::kGetComEvent>, ComEvent&);

    // ---- Device control block (dcb_functions.cpp) -----------------------------------------------
    // The device control block (53h/73h) on termios: timeouts on VMIN/VTIME, handshake and flow
    // control on CRTSCTS, IXON and IXOFF, XON and XOFF on the start and stop characters.
    Result handle(On<fn::kSetDcbInfo>, const DcbPacket&);
    Result handle(On<fn::kGetDcbInfo>, DcbPacket&);

    // ---- Enhanced mode (enhanced_functions.cpp) -------------------------------------------------
    // Enhanced mode (54h/74h): the kernel owns the UART's FIFO and DMA, so there is none to offer.
    Result handle(On<fn::kSetEnhancedMode>, const EnhancedModeParams&);
    Result handle(On<fn::kGetEnhancedMode>, EnhancedModeParams&);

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
