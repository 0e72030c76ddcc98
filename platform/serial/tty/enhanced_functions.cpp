#include "serial/tty/handlers.h"

#include "serial/packets.h"
#include "serial/port.h"

namespace qpm::serial::tty {

namespace {

// Nothing to set or read at the terminal, but a terminal that has gone away still fails.
Result stillThere(const Session& session) {
    TermState state;
    return loadTerm(session, state);
}

} // namespace

Result TtyPort::handle(On<fn::kSetEnhancedMode>, const EnhancedModeParams& parm) {
    // The supported and DMA-active bits are the driver's reports and are not read; asking to
    // enable the mode or any DMA use is asking for what the port does not have.
    constexpr std::uint8_t kRequests =
        enhanced::kEnabled | enhanced::kDmaRxMask | enhanced::kDmaTxMask;
    if ((parm.EnhancedFlags & kRequests) != 0) {
        return kInvalidParameter;
    }
    return stillThere(session_);
}

Result TtyPort::handle(On<fn::kGetEnhancedMode>, EnhancedModeParams& out) {
    out = EnhancedModeParams{};
    return stillThere(session_);
}

} // namespace qpm::serial::tty
