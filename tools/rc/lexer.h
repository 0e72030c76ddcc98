// Splits the text of one resource script into words, numbers and quoted strings.
#pragma once

#include "rc/diagnostic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvrc {

enum class TokenKind : std::uint8_t { Word, Number, String, End };

struct Token {
    TokenKind kind = TokenKind::End;
    int line = 0;
    std::string text;         // a word as written, a string with its escapes resolved
    std::uint32_t number = 0; // numbers only
};

struct LexResult {
    std::vector<Token> tokens; // always ends with one End token when there is no error
    std::optional<Diagnostic> error;
};

// A decimal or 0x hexadecimal number of at most 32 bits written alone, or nothing.
std::optional<std::uint32_t> parseNumber(std::string_view digits);

// `file` only names the source in diagnostics.
LexResult tokenize(std::string_view text, const std::string& file);

} // namespace qvrc
