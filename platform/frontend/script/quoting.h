// Text inside quotes in a transcript: a newline, a quote and a backslash are written as \n, \"
// and \\, so every event stays on one line and can be read back unambiguously.
#pragma once

#include <string>
#include <string_view>

namespace qpm::scriptfe {

// `text` between double quotes, escaped.
std::string quoted(std::string_view text);

} // namespace qpm::scriptfe
