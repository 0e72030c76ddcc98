// The transmitter of a remote port: a byte at once (44h), held and released through the
// option's flow control suspend and resume (47h/48h), break off and on (45h/4Bh).
#include "serial/rfc2217/remote_port.h"

namespace qpm::serial::rfc2217 {
namespace {

namespace ctl = comport::control;

} // namespace

Result RemotePort::handle(On<fn::kTransmitImmediate>, const TransmitImmediate& parm) {
    const std::uint8_t byte = parm.bChar;
    if (!session_->sendData(std::span(&byte, 1))) {
        return {kDeviceFailure, session_->alive() ? "the server has taken nothing for 1024 bytes"
                                                  : session_->endedBecause()};
    }
    session_->addEvents(com_event::kLastCharSent);
    return kOk;
}

// The option's flow control suspend and resume carry no answer; the fence that follows makes
// sure whatever a server says to them has been read before the next request.
Result RemotePort::suspend(bool on) {
    std::uint32_t ignored = 0;
    if (!session_->post(on ? comport::kFlowControlSuspend : comport::kFlowControlResume, 0) ||
        session_->exchange(comport::kSetBaudRate, comport::kQuery, ignored, true) !=
            Session::Outcome::kAnswered) {
        return lost();
    }
    xoffReceived_ = on;
    return kOk;
}

Result RemotePort::handle(On<fn::kStopTransmit>) {
    return suspend(true);
}

Result RemotePort::handle(On<fn::kStartTransmit>) {
    return suspend(false);
}

Result RemotePort::setBreak(bool on, ComError& out) {
    const std::uint8_t value = on ? ctl::kBreakOn : ctl::kBreakOff;
    const std::uint8_t undo = breakOn_ ? ctl::kBreakOn : ctl::kBreakOff;
    Step step{comport::kSetControl, value, undo};
    Result rc = apply(std::span(&step, 1));
    if (rc != kOk) {
        return rc;
    }
    breakOn_ = on;
    session_->pump();
    out = ComError{session_->errors()};
    return kOk;
}

Result RemotePort::handle(On<fn::kSetBreakOn>, ComError& out) {
    return setBreak(true, out);
}

Result RemotePort::handle(On<fn::kSetBreakOff>, ComError& out) {
    return setBreak(false, out);
}

} // namespace qpm::serial::rfc2217
