/*
 * Builds hex text by splitting bytes or a number into four-bit halves and looking each one up as a
 * digit.
 */
#include "serial/hex.h"

namespace qpm::serial {

std::string hexOrDash(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return "-";
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

std::string hexCode(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Digits come out lowest first, so each goes in front. The body runs once even for zero, which
    // the padding then turns into "00".
    do {
        text.insert(text.begin(), kDigits[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    if (text.size() < 2) {
        text.insert(text.begin(), '0');
    }
    return text;
}

} // namespace qpm::serial
