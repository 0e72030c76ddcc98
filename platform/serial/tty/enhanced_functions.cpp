#include "serial/tty/enhanced_functions.h"

#include "serial/packets.h"
#include "serial/port.h"

namespace qpm::serial::tty {

std::uint32_t setEnhancedMode(Session&, std::span<const std::uint8_t> parm,
                              std::span<std::uint8_t>) {
    // The supported and DMA-active bits are the driver's reports and are not read; asking to
    // enable the mode or any DMA use is asking for what the port does not have.
    const EnhancedModeParams p = *decode<EnhancedModeParams>(parm);
    constexpr std::uint8_t kRequests =
        enhanced::kEnabled | enhanced::kDmaRxMask | enhanced::kDmaTxMask;
    return (p.EnhancedFlags & kRequests) != 0 ? kInvalidParameter : kOk;
}

std::uint32_t getEnhancedMode(Session&, std::span<const std::uint8_t>,
                              std::span<std::uint8_t> data) {
    encode(EnhancedModeParams{}, data);
    return kOk;
}

} // namespace qpm::serial::tty
