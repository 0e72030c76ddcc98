// What a remote port reports: COM status (64h), transmit status (65h), queue counts (68h/69h),
// and the error (6Dh) and event (72h) words the session gathers.
#include "serial/rfc2217/remote_port.h"

namespace qpm::serial::rfc2217 {

Result RemotePort::handle(On<fn::kGetComStatus>, ComStatus& out) {
    std::uint8_t status = 0;
    if (xoffReceived_) {
        status |= com_status::kTxWaitXoffReceived;
    }
    if (breakOn_) {
        status |= com_status::kTxWaitBreak;
    }
    out = ComStatus{status};
    return kOk;
}

// Bytes go to the server at once: nothing waits to be transmitted here.
Result RemotePort::handle(On<fn::kGetTransmitStatus>, TransmitStatus& out) {
    out = TransmitStatus{0};
    return kOk;
}

Result RemotePort::handle(On<fn::kGetInQueue>, RxQueue& out) {
    session_->pump();
    out = RxQueue{static_cast<std::uint16_t>(session_->queued()), kQueueSize};
    return kOk;
}

Result RemotePort::handle(On<fn::kGetOutQueue>, RxQueue& out) {
    out = RxQueue{0, kQueueSize};
    return kOk;
}

Result RemotePort::handle(On<fn::kGetComError>, ComError& out) {
    session_->pump();
    out = ComError{session_->takeErrors()};
    return kOk;
}

Result RemotePort::handle(On<fn::kGetComEvent>, ComEvent& out) {
    session_->pump();
    out = ComEvent{session_->takeEvents()};
    return kOk;
}

} // namespace qpm::serial::rfc2217
