/*
 * Translates between port names and numbers, refusing a bad name with the reason of the first
 * check it fails: shape, capitals, leading zero, then range.
 */
#include "dos/com_name.h"

#include <algorithm>
#include <cctype>

namespace qpm::dos {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool sameLettersIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

ComNameResult parseComName(std::string_view text) {
    // A text shorter than three characters gives a shorter prefix here, not an exception, and
    // fails the comparison below.
    const std::string_view prefix = text.substr(0, 3);
    const std::string_view digits = text.size() > 3 ? text.substr(3) : std::string_view{};
    if (!sameLettersIgnoringCase(prefix, "COM") || digits.empty() ||
        !std::ranges::all_of(digits, isDigit)) {
        return {0, "a port is named COM1 to COM4"};
    }
    if (prefix != "COM") {
        return {0, "a port is named COM1 to COM4, in capitals"};
    }
    if (digits.size() > 1 && digits.front() == '0') {
        return {0, "a port is named COM1 to COM4, with one digit"};
    }
    // One digit is left to judge unless the number is longer: "COM0" and "COM5" fail on the digit,
    // "COM12" on its length.
    if (digits.size() > 1 || digits.front() < '1' || digits.front() > '0' + kPortCount) {
        return {0, "COM number must be 1 to 4"};
    }
    return {digits.front() - '0', std::nullopt};
}

std::string formatComName(int number) {
    return "COM" + std::to_string(number);
}

} // namespace qpm::dos
