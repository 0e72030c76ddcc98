// Reading a control's style bits.
#pragma once

#include "qpm/pmwin.h"

#include <cstdint>

namespace qpm::win::detail {

// The low four bits of a button style choose its kind; BS_DEFAULT and the rest sit above them.
inline constexpr std::uint32_t kButtonKindMask = 0x000FU;

inline bool isAutomaticRadio(std::uint32_t style) {
    return (style & kButtonKindMask) == BS_AUTORADIOBUTTON;
}
inline bool isDefaultButton(std::uint32_t style) {
    return (style & BS_DEFAULT) != 0;
}
inline bool isTabStop(std::uint32_t style) {
    return (style & WS_TABSTOP) != 0;
}
inline bool startsGroup(std::uint32_t style) {
    return (style & WS_GROUP) != 0;
}
inline bool isReadOnlyEntry(std::uint32_t style) {
    return (style & ES_READONLY) != 0;
}

} // namespace qpm::win::detail
