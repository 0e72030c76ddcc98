// Key names of operator scripts: a virtual key (F3, Backspace, Esc ...) or a single printable
// character (7, A), with optional Shift+, Ctrl+ and Alt+ prefixes in any order, letter case of
// the names ignored.
#pragma once

#include "win/frontend.h"

#include <optional>
#include <string_view>

namespace qpm::scriptfe {

std::optional<win::KeyPress> parseKeyName(std::string_view name);

} // namespace qpm::scriptfe
