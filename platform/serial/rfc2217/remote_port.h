// The category-1 functions on a port behind an RFC 2217 server: each function mapped onto the
// Com Port Control Option where it has a counterpart, the rest kept or refused here
// (docs/rfc2217-driver.md has the table).
//
// remote_port.cpp holds the session's state after open, the gate and the exchanges with the
// server; the handlers sit one group to a file: remote_rate, remote_line, remote_transmit,
// remote_modem, remote_status, remote_dcb and remote_enhanced.
#pragma once

#include "serial/dispatch.h"
#include "serial/packets.h"
#include "serial/port.h"
#include "serial/rfc2217/session.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace qpm::serial::rfc2217 {

class RemotePort final : public Port {
  public:
    // `clock` is the one the session waits on: the port keeps it for as long as the session
    // lives, whatever becomes of the device that opened it.
    RemotePort(std::unique_ptr<Session> session, std::shared_ptr<Clock> clock);
    ~RemotePort() override;

    Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                 std::span<std::uint8_t> data) override;
    Result close() override;
    // The data path (remote_data.cpp): data in the Telnet stream, its IACs doubled.
    std::uint32_t write(std::span<const std::uint8_t> bytes, std::size_t& written) override;
    std::uint32_t read(std::span<std::uint8_t> into, std::size_t& got) override;

    // The limits 63h reports: the whole rates a 16-bit field and the option can both carry.
    static constexpr std::uint16_t kMinRate = 1;
    static constexpr std::uint16_t kMaxRate = 0xFFFF;
    static constexpr std::uint16_t kQueueSize = static_cast<std::uint16_t>(Session::kQueueSize);

    // One handler per function of serial/functions.h, called by the gate (serial/dispatch.h)
    // from ioctl().
    Result handle(On<fn::kSetBitRate>, const BitRate&);
    Result handle(On<fn::kSetLineCtrl>, const LineSettings&);
    Result handle(On<fn::kExtSetBitRate>, const ExtBitRate&);
    Result handle(On<fn::kTransmitImmediate>, const TransmitImmediate&);
    Result handle(On<fn::kSetBreakOff>, ComError&);
    Result handle(On<fn::kSetModemCtrl>, const ModemStatus&, ComError&);
    Result handle(On<fn::kStopTransmit>);
    Result handle(On<fn::kStartTransmit>);
    Result handle(On<fn::kSetBreakOn>, ComError&);
    Result handle(On<fn::kSetDcbInfo>, const DcbPacket&);
    Result handle(On<fn::kSetEnhancedMode>, const EnhancedModeParams&);
    Result handle(On<fn::kGetBitRate>, BitRate&);
    Result handle(On<fn::kGetLineCtrl>, LineControl&);
    Result handle(On<fn::kExtGetBitRate>, QryExBitRate&);
    Result handle(On<fn::kGetComStatus>, ComStatus&);
    Result handle(On<fn::kGetTransmitStatus>, TransmitStatus&);
    Result handle(On<fn::kGetModemOutput>, ModemOutput&);
    Result handle(On<fn::kGetModemInput>, ModemInput&);
    Result handle(On<fn::kGetInQueue>, RxQueue&);
    Result handle(On<fn::kGetOutQueue>, RxQueue&);
    Result handle(On<fn::kGetComError>, ComError&);
    Result handle(On<fn::kGetComEvent>, ComEvent&);
    Result handle(On<fn::kGetDcbInfo>, DcbPacket&);
    Result handle(On<fn::kGetEnhancedMode>, EnhancedModeParams&);

  private:
    // One change on the server and how to take it back: to `undo`, or to the answer of the
    // leading query `undoFrom` names.
    struct Step {
        std::uint8_t code;
        std::uint32_t value;
        std::uint32_t undo;
        int undoFrom = -1;
    };
    // Sends the leading queries and every change at once and collects the answers: one round
    // trip. When the server keeps another value for a change, those it made are set back (all
    // at once) and the request answers 87; 31 when that undo is not answered or not taken, for
    // then the port is no longer as it was.
    Result apply(std::span<Step> steps, std::span<Session::Request> queries = {});
    Result query(std::uint8_t code, std::uint32_t& value);
    // 31 with the session's reason for its last failed exchange.
    Result lost() const;

    Result setRate(std::uint32_t rate);
    Result queryRate(std::uint16_t& rate);
    Result setBreak(bool on, ComError& out);
    Result suspend(bool on);

    std::shared_ptr<Clock> clock_; // declared first: it outlives the session
    std::unique_ptr<Session> session_;
    DcbInfo dcb_;
    std::optional<DcbInfo> reported_; // the block as 73h last reported it
    std::uint8_t dcbFiller_ = 0;
    std::uint8_t outputs_ = modem_out::kDtr | modem_out::kRts;
    std::uint8_t flow_; // the SET-CONTROL flow value in force: 1, 2 or 3
    bool breakOn_ = false;
    bool xoffReceived_ = false;
    std::array<std::uint8_t, 3> enhancedFiller_{};
    std::uint32_t enhancedReserved_ = 0;
};

} // namespace qpm::serial::rfc2217
