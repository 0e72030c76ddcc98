// The keys the window services know by name, as Qt reports them.
#pragma once

#include "win/frontend.h"

#include <QKeyEvent>

#include <optional>

namespace qpm::qtfe {

// Null for a key the window services have no name for (letters, digits ...).
std::optional<win::KeyPress> keyPressOf(const QKeyEvent& event);

} // namespace qpm::qtfe
