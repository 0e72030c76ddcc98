// Splits the text of one resource script into words, numbers and quoted strings.
#pragma once

#include "diagnostic.h"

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

// `file` only names the source in diagnostics.
LexResult tokenize(std::string_view text, const std::string& file);

} // namespace qvrc
