// One open session on a simulated port: the requests it takes, and one handler per function.
#pragma once

#include "serial/dispatch.h"
#include "serial/packets.h"
#include "serial/port.h"
#include "serial/sim/model.h"

#include <cstdint>
#include <memory>
#include <span>

namespace qpm::serial::sim {

class SimSession final : public Port {
  public:
    SimSession(Model& model, std::shared_ptr<SimPort> port);
    ~SimSession() override;
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    // Counts the call, fails it as the port's fail= rules say, else passes it through the gate.
    Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                 std::span<std::uint8_t> data) override;
    Result close() override;
    std::uint32_t write(std::span<const std::uint8_t> bytes, std::size_t& written) override;
    std::uint32_t read(std::span<std::uint8_t> into, std::size_t& got) override;

    // One handler per function of serial/functions.h (requests.cpp), called by the gate from
    // ioctl(); the gate has checked and decoded the packets, and writes the answer when the
    // handler succeeds.
    std::uint32_t handle(On<fn::kSetBitRate>, const BitRate&);
    std::uint32_t handle(On<fn::kSetLineCtrl>, const LineSettings&);
    std::uint32_t handle(On<fn::kExtSetBitRate>, const ExtBitRate&);
    std::uint32_t handle(On<fn::kTransmitImmediate>, const TransmitImmediate&);
    std::uint32_t handle(On<fn::kSetBreakOff>, ComError&);
    std::uint32_t handle(On<fn::kSetModemCtrl>, const ModemStatus&, ComError&);
    std::uint32_t handle(On<fn::kStopTransmit>);
    std::uint32_t handle(On<fn::kStartTransmit>);
    std::uint32_t handle(On<fn::kSetBreakOn>, ComError&);
    std::uint32_t handle(On<fn::kSetDcbInfo>, const DcbPacket&);
    std::uint32_t handle(On<fn::kSetEnhancedMode>, const EnhancedModeParams&);
    std::uint32_t handle(On<fn::kGetBitRate>, BitRate&);
    std::uint32_t handle(On<fn::kGetLineCtrl>, LineControl&);
    std::uint32_t handle(On<fn::kExtGetBitRate>, QryExBitRate&);
    std::uint32_t handle(On<fn::kGetComStatus>, ComStatus&);
    std::uint32_t handle(On<fn::kGetTransmitStatus>, TransmitStatus&);
    std::uint32_t handle(On<fn::kGetModemOutput>, ModemOutput&);
    std::uint32_t handle(On<fn::kGetModemInput>, ModemInput&);
    std::uint32_t handle(On<fn::kGetInQueue>, RxQueue&);
    std::uint32_t handle(On<fn::kGetOutQueue>, RxQueue&);
    std::uint32_t handle(On<fn::kGetComError>, ComError&);
    std::uint32_t handle(On<fn::kGetComEvent>, ComEvent&);
    std::uint32_t handle(On<fn::kGetDcbInfo>, DcbPacket&);
    std::uint32_t handle(On<fn::kGetEnhancedMode>, EnhancedModeParams&);

  private:
    Model& model_;
    std::shared_ptr<SimPort> owned_; // the port lives as long as any session on it
    SimPort& port_;
    bool open_ = true;
};

} // namespace qpm::serial::sim
