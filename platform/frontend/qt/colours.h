// The colour indices (CLR_*) a window procedure paints with, as screen colours.
#pragma once

#include "qpm/pmtypes.h"

#include <QColor>

#include <optional>

namespace qpm::qtfe {

// Null for an index the palette does not have: such a fill draws nothing.
std::optional<QColor> colourOf(LONG index);

} // namespace qpm::qtfe
