// Bit rate on a remote port: 41h/61h and the extended 43h/63h, as the option's baud rate.
#include "serial/rfc2217/remote_port.h"

namespace qpm::serial::rfc2217 {

Result RemotePort::setRate(std::uint32_t rate) {
    // 0 would ask for the current rate instead of setting one.
    if (rate == 0) {
        return kInvalidParameter;
    }
    Step step{comport::kSetBaudRate, rate, rate};
    return apply(std::span(&step, 1));
}

Result RemotePort::queryRate(std::uint16_t& rate) {
    std::uint32_t value = 0;
    if (Result rc = query(comport::kSetBaudRate, value); !rc.ok()) {
        return rc;
    }
    if (value == 0) {
        return {kDeviceFailure, "the server reports a bit rate of 0"};
    }
    // A rate above the 16-bit fields shows as the highest they carry, not as its low half.
    rate = static_cast<std::uint16_t>(value > kMaxRate ? kMaxRate : value);
    return kOk;
}

Result RemotePort::handle(On<fn::kSetBitRate>, const BitRate& parm) {
    return setRate(parm.usBitRate);
}

Result RemotePort::handle(On<fn::kGetBitRate>, BitRate& out) {
    std::uint16_t rate = 0;
    if (Result rc = queryRate(rate); rc != kOk) {
        return rc;
    }
    out = BitRate{rate};
    return kOk;
}

// The option carries whole rates only: any fraction is refused.
Result RemotePort::handle(On<fn::kExtSetBitRate>, const ExtBitRate& parm) {
    if (parm.FractCurrentBitRate != 0 || parm.bAlignCurrent != 0) {
        return kInvalidParameter;
    }
    return setRate(parm.CurrentBitRate);
}

Result RemotePort::handle(On<fn::kExtGetBitRate>, QryExBitRate& out) {
    std::uint16_t rate = 0;
    Result rc = queryRate(rate);
    if (rc != kOk) {
        return rc;
    }
    out.CurrentBitRate = rate;
    out.MinimumBitRate = kMinRate;
    out.MaxBitRate = kMaxRate;
    return kOk;
}

} // namespace qpm::serial::rfc2217
