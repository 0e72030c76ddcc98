/*
 * Converts 16-bit values to decimal text and back, carrying the bits as std::uint16_t whether or
 * not they stand for a signed number. The isSigned flag picks the reading, so text from
 * formatShort parses back to the same bits under the same flag. A parse accepts the whole text or
 * gives no value.
 */
#include "win/decimal_text.h"

#include <charconv>

namespace qpm::win::detail {

namespace {

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::string formatShort(std::uint16_t value, bool isSigned) {
    return isSigned ? std::to_string(static_cast<std::int16_t>(value)) : std::to_string(value);
}

std::optional<std::uint16_t> parseShort(std::string_view text, bool isSigned) {
    text = trimBlanks(text);
    bool negative = false;
    if (isSigned && !text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Refuses a sign with no digit right after it, such as "-" or "- 5".
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    std::uint32_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The end test refuses trailing characters, as in "12x".
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    const std::uint32_t limit = !isSigned ? 65535U : negative ? 32768U : 32767U;
    if (magnitude > limit) {
        return std::nullopt;
    }
    // "-1" has magnitude 1 and becomes -1, returned as 65535.
    const std::int32_t value =
        negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
    return static_cast<std::uint16_t>(value);
}

} // namespace qpm::win::detail
