// Enhanced mode on a remote port (54h/74h).
#include "serial/rfc2217/remote_port.h"

namespace qpm::serial::rfc2217 {

// A remote port has no enhanced mode the option could reach: it reports none, and only a
// request that leaves it off is taken.
Result RemotePort::handle(On<fn::kSetEnhancedMode>, const EnhancedModeParams& parm) {
    const std::uint8_t asked = enhanced::kEnabled | enhanced::kDmaRxMask | enhanced::kDmaTxMask;
    if ((parm.EnhancedFlags & asked) != 0) {
        return kInvalidParameter;
    }
    enhancedFiller_ = parm.abFiller;
    enhancedReserved_ = parm.Reserved;
    return kOk;
}

Result RemotePort::handle(On<fn::kGetEnhancedMode>, EnhancedModeParams& out) {
    out = EnhancedModeParams{0, enhancedFiller_, enhancedReserved_};
    return kOk;
}

} // namespace qpm::serial::rfc2217
