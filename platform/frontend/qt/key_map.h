// The keys the window services know by name, as Qt reports them.
#pragma once

#include "win/frontend.h"

#include <QKeyEvent>

#include <optional>

namespace qpm::qtfe {

// Null for a key the window services have no name for (letters, digits ...).
std::optional<win::KeyPress> keyPressOf(const QKeyEvent& event);

// A key that stands for a printable ASCII character (with its modifiers: Ctrl+A is 'a' with
// Ctrl); null for any other, a character with no single byte among them.
std::optional<win::KeyPress> characterPressOf(const QKeyEvent& event);

} // namespace qpm::qtfe
