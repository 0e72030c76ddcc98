// Modem lines of a remote port: DTR and RTS out (46h/66h), as the option sets them, and the
// lines in (67h) as the server last reported them.
#include "serial/rfc2217/remote_port.h"

namespace qpm::serial::rfc2217 {
namespace {

namespace ctl = comport::control;

} // namespace

// Only the signals that change are sent, so a request issued twice costs one exchange. The data
// packet receives the COM error word, which stays pending for 6Dh.
Result RemotePort::handle(On<fn::kSetModemCtrl>, const ModemStatus& parm, ComError& out) {
    const auto raise = static_cast<std::uint8_t>(parm.fbModemOn & modem_out::kSignals);
    const auto keep = static_cast<std::uint8_t>(parm.fbModemOff & modem_out::kSignals);
    if ((raise & ~keep) != 0) {
        return kInvalidParameter; // the same signal raised and dropped
    }
    const auto next = static_cast<std::uint8_t>(raise | (outputs_ & keep));
    Step steps[2]{};
    std::size_t count = 0;
    const auto change = [&](std::uint8_t bit, std::uint8_t on, std::uint8_t off) {
        if (((next ^ outputs_) & bit) != 0) {
            const bool up = (next & bit) != 0;
            steps[count++] = Step{comport::kSetControl, up ? on : off, up ? off : on};
        }
    };
    change(modem_out::kDtr, ctl::kDtrOn, ctl::kDtrOff);
    change(modem_out::kRts, ctl::kRtsOn, ctl::kRtsOff);
    Result rc = apply(std::span(steps).first(count));
    if (rc != kOk) {
        return rc;
    }
    outputs_ = next;
    session_->pump();
    out = ComError{session_->errors()};
    return kOk;
}

Result RemotePort::handle(On<fn::kGetModemOutput>, ModemOutput& out) {
    out = ModemOutput{outputs_};
    return kOk;
}

Result RemotePort::handle(On<fn::kGetModemInput>, ModemInput& out) {
    session_->pump();
    out = ModemInput{session_->modemLines()};
    return kOk;
}

} // namespace qpm::serial::rfc2217
