#include "serial/tty/enhanced_functions.h"

#include "serial/packets.h"
#include "serial/port.h"

namespace qpm::serial::tty {

namespace {

// Nothing to set or read at the terminal, but a terminal that has gone away still fails.
std::uint32_t stillThere(const Session& session) {
    TermState state;
    return loadTerm(session, state);
}

} // namespace

std::uint32_t setEnhancedMode(Session& session, std::span<const std::uint8_t> parm,
                              std::span<std::uint8_t>) {
    // The supported and DMA-active bits are the driver's reports and are not read; asking to
    // enable the mode or any DMA use is asking for what the port does not have.
    const EnhancedModeParams p = *decode<EnhancedModeParams>(parm);
    constexpr std::uint8_t kRequests =
        enhanced::kEnabled | enhanced::kDmaRxMask | enhanced::kDmaTxMask;
    if ((p.EnhancedFlags & kRequests) != 0) {
        return kInvalidParameter;
    }
    return stillThere(session);
}

std::uint32_t getEnhancedMode(Session& session, std::span<const std::uint8_t>,
                              std::span<std::uint8_t> data) {
    if (const auto rc = stillThere(session); rc != kOk) {
        return rc;
    }
    encode(EnhancedModeParams{}, data);
    return kOk;
}

} // namespace qpm::serial::tty
