// Data bits, parity and stop bits on a remote port (42h/62h), as the option's data size, parity
// and stop size.
#include "serial/rfc2217/remote_port.h"

#include "serial/line_rules.h"

namespace qpm::serial::rfc2217 {
namespace {

std::uint8_t toOptionParity(std::uint8_t parity) {
    return static_cast<std::uint8_t>(parity + comport::parity::kNone);
}

// A UART sends two stop bits with 5 data bits as one and a half, and servers on Linux know only
// one or two (ser2net leaves the option's 1.5 unanswered): 1.5 travels as two, and two with 5
// data bits reads back as 1.5.
std::uint8_t toOptionStop(std::uint8_t stop) {
    return stop == stop_bits::kOne ? comport::stop_size::kOne : comport::stop_size::kTwo;
}

} // namespace

Result RemotePort::handle(On<fn::kSetLineCtrl>, const LineSettings& parm) {
    if (!lineAcceptable(parm)) {
        return kInvalidParameter;
    }
    // The settings in force are asked in the same round trip: the undo of a refusal needs them.
    Session::Request now[] = {{comport::kSetStopSize, comport::kQuery},
                              {comport::kSetParity, comport::kQuery},
                              {comport::kSetDataSize, comport::kQuery}};
    // Stop size first: it is the setting servers most often cannot make.
    Step steps[] = {
        {comport::kSetStopSize, toOptionStop(parm.bStopBits), 0, 0},
        {comport::kSetParity, toOptionParity(parm.bParity), 0, 1},
        {comport::kSetDataSize, parm.bDataBits, 0, 2},
    };
    return apply(steps, now);
}

Result RemotePort::handle(On<fn::kGetLineCtrl>, LineControl& out) {
    Session::Request asked[] = {{comport::kSetDataSize, comport::kQuery},
                                {comport::kSetParity, comport::kQuery},
                                {comport::kSetStopSize, comport::kQuery}};
    if (session_->exchange(asked) != Session::Outcome::kAnswered) {
        return lost();
    }
    const std::uint32_t size = *asked[0].answer;
    const std::uint32_t par = *asked[1].answer;
    const std::uint32_t stop = *asked[2].answer;
    LineControl lc;
    if (size < 5 || size > 8 || par < comport::parity::kNone || par > comport::parity::kSpace) {
        return {kDeviceFailure, "the server reports a line the option does not have"};
    }
    lc.bDataBits = static_cast<std::uint8_t>(size);
    lc.bParity = static_cast<std::uint8_t>(par - comport::parity::kNone);
    switch (stop) {
    case comport::stop_size::kOne:
        lc.bStopBits = stop_bits::kOne;
        break;
    case comport::stop_size::kTwo:
        lc.bStopBits = size == 5 ? stop_bits::kOneAndHalf : stop_bits::kTwo;
        break;
    case comport::stop_size::kOneAndHalf:
        lc.bStopBits = stop_bits::kOneAndHalf;
        break;
    default:
        return {kDeviceFailure, "the server reports a stop size the option does not have"};
    }
    lc.fTransBreak = breakOn_ ? 1 : 0;
    out = lc;
    return kOk;
}

} // namespace qpm::serial::rfc2217
