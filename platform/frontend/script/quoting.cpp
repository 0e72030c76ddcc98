/*
 * Rewrites arbitrary bytes as printable ASCII, with two forms that differ in how they treat quotes
 * and newlines: escaped() leaves a quote alone and writes a newline as \x0a.
 */
#include "frontend/script/quoting.h"

namespace qpm::scriptfe {
namespace {

bool isPrintable(char c) {
    // Where char is signed, bytes from 0x80 up are negative; the cast makes them compare as 128 to
    // 255.
    const auto code = static_cast<unsigned char>(c);
    return code >= 0x20 && code <= 0x7E;
}

void appendHex(std::string& out, char c) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    const auto code = static_cast<unsigned char>(c);
    out += "\\x";
    // The high four bits come first: byte 0x1b gives digits 1 and b.
    out += kDigits[code >> 4];
    out += kDigits[code & 0x0F];
}

} // namespace

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // A backslash is itself printable, so it must be caught before the printable test or it
        // would be ambiguous with an escape.
        if (c == '\\') {
            out += "\\\\";
        } else if (isPrintable(c)) {
            out += c;
        } else {
            appendHex(out, c);
        }
    }
    return out;
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (isPrintable(c)) {
            out += c;
        } else {
            appendHex(out, c);
        }
    }
    out += '"';
    return out;
}

} // namespace qpm::scriptfe
