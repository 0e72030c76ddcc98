// A remote port's session: its state after open, the gate every request passes, and the
// exchanges with the server that the handlers share.
#include "serial/rfc2217/remote_port.h"

namespace qpm::serial::rfc2217 {
namespace {

namespace ctl = comport::control;

// The state the port reports after open: what the session sets up (no flow control; DTR and
// RTS raised as the device's open leaves them) and what this driver keeps itself.
DcbInfo initialDcb() {
    DcbInfo d;
    d.usWriteTimeout = 6000;
    d.usReadTimeout = 6000;
    d.fbCtlHndShake = hndshake::kDtrOn;
    d.fbFlowReplace = flow::kRtsOn;
    d.fbTimeout = timeout::kReadNormal; // no hardware buffering the option could reach
    d.bXONChar = 0x11;
    d.bXOFFChar = 0x13;
    return d;
}

} // namespace

RemotePort::RemotePort(std::unique_ptr<Session> session)
    : session_(std::move(session)), dcb_(initialDcb()), outboundFlow_(ctl::kFlowNone),
      inboundFlow_(ctl::kFlowNone) {}

RemotePort::~RemotePort() = default;

std::uint32_t RemotePort::close() {
    session_.reset();
    return kOk;
}

std::uint32_t RemotePort::ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                                std::span<std::uint8_t> data) {
    return dispatch(function, parm, data, [this](auto on, auto&... packets) -> std::uint32_t {
        // A lost server stays lost for this session; the next open connects afresh.
        if (!session_ || !session_->alive()) {
            return kDeviceFailure;
        }
        return handle(on, packets...);
    });
}

// ---- Exchanges with the server ------------------------------------------------------------

std::uint32_t RemotePort::query(std::uint8_t code, std::uint32_t& value) {
    return session_->exchange(code, comport::kQuery, value) == Session::Outcome::kAnswered
               ? kOk
               : kDeviceFailure;
}

std::uint32_t RemotePort::apply(std::span<const Step> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::uint32_t answered = 0;
        if (session_->exchange(steps[i].code, steps[i].value, answered) !=
            Session::Outcome::kAnswered) {
            return kDeviceFailure;
        }
        if (answered != steps[i].value) {
            // The server kept another value: put back what this request already changed.
            for (std::size_t j = i; j-- > 0;) {
                std::uint32_t ignored = 0;
                if (session_->exchange(steps[j].code, steps[j].undo, ignored) !=
                    Session::Outcome::kAnswered) {
                    return kDeviceFailure;
                }
            }
            return kInvalidParameter;
        }
    }
    return kOk;
}

} // namespace qpm::serial::rfc2217
