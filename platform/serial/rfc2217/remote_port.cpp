// A remote port's session: its state after open, the gate every request passes, and the
// exchanges with the server that the handlers share.
#include "serial/rfc2217/remote_port.h"

#include <algorithm>
#include <vector>

namespace qpm::serial::rfc2217 {
namespace {

namespace ctl = comport::control;

// The state the port reports after open: what the session set up (the flow control the server
// answered the open's "none" with; DTR and RTS raised as the device's open leaves them) and
// what this driver keeps itself.
DcbInfo initialDcb(std::uint8_t flowControl) {
    DcbInfo d;
    d.usWriteTimeout = 6000;
    d.usReadTimeout = 6000;
    d.fbCtlHndShake = hndshake::kDtrOn;
    d.fbFlowReplace = flow::kRtsOn;
    if (flowControl == ctl::kFlowXonXoff) {
        d.fbFlowReplace |= flow::kAutoTransmit | flow::kAutoReceive;
    } else if (flowControl == ctl::kFlowHardware) {
        // Both halves, as 53h couples them.
        d.fbCtlHndShake |= hndshake::kCtsOutput;
        d.fbFlowReplace = flow::kRtsInputHandshake;
    }
    d.fbTimeout = timeout::kReadNormal; // no hardware buffering the option could reach
    d.bXONChar = 0x11;
    d.bXOFFChar = 0x13;
    return d;
}

} // namespace

RemotePort::RemotePort(std::unique_ptr<Session> session, std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), session_(std::move(session)),
      dcb_(initialDcb(session_->flowAtOpen())), flow_(session_->flowAtOpen()) {}

RemotePort::~RemotePort() = default;

Result RemotePort::close() {
    session_.reset();
    return kOk;
}

Result RemotePort::ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                         std::span<std::uint8_t> data) {
    // A lost server stays lost for this session; the next open connects afresh. The gate's own
    // refusals (an unknown function, a short packet) come first all the same.
    if (!session_ || !session_->alive()) {
        Result rc = gateRefusal(function, parm.size(), data.size());
        if (!rc.ok()) {
            return rc;
        }
        return {kDeviceFailure, session_ ? "the session is over: " + session_->endedBecause()
                                         : std::string("the port is closed")};
    }
    return dispatch(function, parm, data, *this);
}

// ---- Exchanges with the server ------------------------------------------------------------

Result RemotePort::lost() const {
    return {kDeviceFailure, session_->failure()};
}

Result RemotePort::query(std::uint8_t code, std::uint32_t& value) {
    return session_->exchange(code, comport::kQuery, value) == Session::Outcome::kAnswered
               ? Result{kOk}
               : lost();
}

Result RemotePort::apply(std::span<Step> steps, std::span<Session::Request> queries) {
    std::vector<Session::Request> batch(queries.begin(), queries.end());
    for (const Step& step : steps) {
        batch.push_back(Session::Request{step.code, step.value});
    }
    if (session_->exchange(batch) != Session::Outcome::kAnswered) {
        return lost();
    }
    std::copy_n(batch.begin(), queries.size(), queries.begin());
    const auto answers = std::span(batch).subspan(queries.size());
    bool kept = false;
    std::vector<Session::Request> undo;
    for (std::size_t i = steps.size(); i-- > 0;) {
        const Step& step = steps[i];
        const std::uint32_t back = step.undoFrom >= 0
                                       ? *queries[static_cast<std::size_t>(step.undoFrom)].answer
                                       : step.undo;
        if (*answers[i].answer != step.value) {
            kept = true; // the server kept another value: nothing to take back here
        } else if (back != step.value) {
            undo.push_back(Session::Request{step.code, back});
        }
    }
    if (!kept) {
        return kOk;
    }
    // Put back what this request already changed, so that a refusal changes nothing.
    if (!undo.empty() && session_->exchange(undo) != Session::Outcome::kAnswered) {
        return {kDeviceFailure,
                "the server kept a value, and the undo of the rest failed: " + session_->failure()};
    }
    for (const Session::Request& r : undo) {
        if (*r.answer != r.value) {
            return {kDeviceFailure, "the server kept a value, and kept another on the undo"};
        }
    }
    return {kInvalidParameter, "the server keeps its setting"};
}

} // namespace qpm::serial::rfc2217
