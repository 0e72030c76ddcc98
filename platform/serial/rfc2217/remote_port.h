// The category-1 functions on a port behind an RFC 2217 server: each function mapped onto the
// Com Port Control Option where it has a counterpart, the rest kept or refused here
// (docs/rfc2217-driver.md has the table).
#pragma once

#include "serial/packets.h"
#include "serial/port.h"
#include "serial/rfc2217/session.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace qpm::serial::rfc2217 {

class RemotePort final : public Port {
  public:
    explicit RemotePort(std::unique_ptr<Session> session);
    ~RemotePort() override;

    std::uint32_t ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                        std::span<std::uint8_t> data) override;
    std::uint32_t close() override;

    // The limits 63h reports: the whole rates a 16-bit field and the option can both carry.
    static constexpr std::uint16_t kMinRate = 1;
    static constexpr std::uint16_t kMaxRate = 0xFFFF;
    static constexpr std::uint16_t kQueueSize = static_cast<std::uint16_t>(Session::kQueueSize);

  private:
    using Parm = std::span<const std::uint8_t>;
    using Data = std::span<std::uint8_t>;
    struct Route {
        std::uint8_t function;
        std::uint32_t (RemotePort::*handler)(Parm, Data);
    };
    static const Route kRoutes[];

    // One change on the server and how to take it back.
    struct Step {
        std::uint8_t code;
        std::uint32_t value;
        std::uint32_t undo;
    };
    // Makes the changes in order; when the server refuses one, takes back those made and
    // answers 87.
    std::uint32_t apply(std::span<const Step> steps);
    std::uint32_t query(std::uint8_t code, std::uint32_t& value);

    std::uint32_t setRate(std::uint32_t rate);
    std::uint32_t queryRate(std::uint16_t& rate);
    std::uint32_t setBreak(bool on, Data data);
    std::uint32_t suspend(bool on);

    std::uint32_t setBitRate(Parm parm, Data data);
    std::uint32_t getBitRate(Parm parm, Data data);
    std::uint32_t extSetBitRate(Parm parm, Data data);
    std::uint32_t extGetBitRate(Parm parm, Data data);
    std::uint32_t setLineCtrl(Parm parm, Data data);
    std::uint32_t getLineCtrl(Parm parm, Data data);
    std::uint32_t transmitImmediate(Parm parm, Data data);
    std::uint32_t stopTransmit(Parm parm, Data data);
    std::uint32_t startTransmit(Parm parm, Data data);
    std::uint32_t setBreakOn(Parm parm, Data data);
    std::uint32_t setBreakOff(Parm parm, Data data);
    std::uint32_t setModemCtrl(Parm parm, Data data);
    std::uint32_t getModemOutput(Parm parm, Data data);
    std::uint32_t getModemInput(Parm parm, Data data);
    std::uint32_t getComStatus(Parm parm, Data data);
    std::uint32_t getTransmitStatus(Parm parm, Data data);
    std::uint32_t getInQueue(Parm parm, Data data);
    std::uint32_t getOutQueue(Parm parm, Data data);
    std::uint32_t getComError(Parm parm, Data data);
    std::uint32_t getComEvent(Parm parm, Data data);
    std::uint32_t setDcbInfo(Parm parm, Data data);
    std::uint32_t getDcbInfo(Parm parm, Data data);
    std::uint32_t setEnhancedMode(Parm parm, Data data);
    std::uint32_t getEnhancedMode(Parm parm, Data data);

    std::unique_ptr<Session> session_;
    DcbInfo dcb_;
    std::uint8_t dcbFiller_ = 0;
    std::uint8_t outputs_ = modem_out::kDtr | modem_out::kRts;
    std::uint8_t outboundFlow_;
    std::uint8_t inboundFlow_;
    bool breakOn_ = false;
    bool xoffReceived_ = false;
    std::array<std::uint8_t, 3> enhancedFiller_{};
    std::uint32_t enhancedReserved_ = 0;
};

} // namespace qpm::serial::rfc2217
