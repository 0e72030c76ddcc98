// A driver that lacks one handler (72h): the gate must refuse to compile it, naming the function.
// Compiled only by the test gate.MissingHandlerIsNamed, never built into a target.
#include "serial/dispatch.h"

namespace {

using namespace qpm::serial;

// The handlers do nothing but return kOk, since this class is there for its signatures. The gap
// must remain the only one: with a second handler missing or wrongly declared, the refusal could
// name another function.
class HalfPort {
  public:
    // Passing *this is what makes the compiler check the class, as dispatch is instantiated for
    // HalfPort here. Without this call the file would compile despite the gap.
    std::uint32_t ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                        std::span<std::uint8_t> data) {
        return dispatch(function, parm, data, *this);
    }

    // The On tag carries the function code in its type, so the overload is chosen at compile time.
    // A packet that comes in is taken by const reference, one to be filled in by plain reference.
    std::uint32_t handle(On<fn::kSetBitRate>, const BitRate&) { return kOk; }
    std::uint32_t handle(On<fn::kSetLineCtrl>, const LineSettings&) { return kOk; }
    std::uint32_t handle(On<fn::kExtSetBitRate>, const ExtBitRate&) { return kOk; }
    std::uint32_t handle(On<fn::kTransmitImmediate>, const TransmitImmediate&) { return kOk; }
    std::uint32_t handle(On<fn::kSetBreakOff>, ComError&) { return kOk; }
    // This function has a packet each way, so its handler takes both.
    std::uint32_t handle(On<fn::kSetModemCtrl>, const ModemStatus&, ComError&) { return kOk; }
    // With no packet in either direction, the tag is the only parameter.
    std::uint32_t handle(On<fn::kStopTransmit>) { return kOk; }
    std::uint32_t handle(On<fn::kStartTransmit>) { return kOk; }
    std::uint32_t handle(On<fn::kSetBreakOn>, ComError&) { return kOk; }
    std::uint32_t handle(On<fn::kSetDcbInfo>, const DcbPacket&) { return kOk; }
    std::uint32_t handle(On<fn::kSetEnhancedMode>, const EnhancedModeParams&) { return kOk; }
    std::uint32_t handle(On<fn::kGetBitRate>, BitRate&) { return kOk; }
    std::uint32_t handle(On<fn::kGetLineCtrl>, LineControl&) { return kOk; }
    std::uint32_t handle(On<fn::kExtGetBitRate>, QryExBitRate&) { return kOk; }
    std::uint32_t handle(On<fn::kGetComStatus>, ComStatus&) { return kOk; }
    std::uint32_t handle(On<fn::kGetTransmitStatus>, TransmitStatus&) { return kOk; }
    std::uint32_t handle(On<fn::kGetModemOutput>, ModemOutput&) { return kOk; }
    std::uint32_t handle(On<fn::kGetModemInput>, ModemInput&) { return kOk; }
    std::uint32_t handle(On<fn::kGetInQueue>, RxQueue&) { return kOk; }
    std::uint32_t handle(On<fn::kGetOutQueue>, RxQueue&) { return kOk; }
    std::uint32_t handle(On<fn::kGetComError>, ComError&) { return kOk; }
    // 72h, ASYNC_GETCOMMEVENT, has no handler.
    std::uint32_t handle(On<fn::kGetDcbInfo>, DcbPacket&) { return kOk; }
    std::uint32_t handle(On<fn::kGetEnhancedMode>, EnhancedModeParams&) { return kOk; }
};

} // namespace

// This gives the class a user outside the unnamed namespace. The empty spans are never looked at,
// because the code is meant not to compile.
std::uint32_t callHalfPort(std::uint8_t function) {
    HalfPort port;
    return port.ioctl(function, {}, {});
}
