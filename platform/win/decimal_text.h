// 16-bit numbers as the decimal text of a dialog item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qpm::win::detail {

std::string formatShort(std::uint16_t value, bool isSigned);

// Blanks around the number are allowed; a signed number may carry '+' or '-'. Anything else,
// and a number outside 0..65535 (unsigned) or -32768..32767 (signed), is no number.
std::optional<std::uint16_t> parseShort(std::string_view text, bool isSigned);

} // namespace qpm::win::detail
