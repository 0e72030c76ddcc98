/*
 * Turns text into tokens in one forward pass. The main loop skips blanks and '#' comments, then
 * lets the first character of what follows choose the reader for a word, number or string. The
 * readers share one position and line count, and the first fault discards the tokens gathered so
 * far and returns its diagnostic instead. A run without fault closes the list with an End token,
 * which the parser's cursor relies on to stop.
 */
#include "rc/lexer.h"

#include <charconv>

namespace qvrc {

namespace {

bool isWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// '+' belongs to words so that a key chord such as Alt+Backspace reads as one word.
bool isWordPart(char c) {
    return isWordStart(c) || isDigit(c) || c == '+';
}

class Lexer {
  public:
    // Keeps a view and a reference, not copies, so the text and the file name must outlive the
    // lexer.
    Lexer(std::string_view text, const std::string& file) : text_(text), file_(file) {}

    LexResult run() {
        LexResult result;
        while (skipBlanksAndComments()) {
            Token token;
            token.line = line_;
            if (!readToken(token)) {
                result.tokens.clear();
                result.error = error_;
                return result;
            }
            result.tokens.push_back(std::move(token));
        }
        // The end belongs to the last line that says something, not to the blank lines after it.
        int endLine = result.tokens.empty() ? 1 : result.tokens.back().line;
        result.tokens.push_back(Token{TokenKind::End, endLine, {}, 0});
        return result;
    }

  private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Does not check bounds: callers test atEnd() first.
    char peek() const { return text_[pos_]; }

    // Leaves the position on the first character of the next token; false at the end of text.
    bool skipBlanksAndComments() {
        while (!atEnd()) {
            char c = peek();
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                // Stops before the newline so that the outer loop counts it; swallowing it here
                // would put later diagnostics a line too low.
                while (!atEnd() && peek() != '\n') {
                    ++pos_;
                }
            } else {
                return true;
            }
        }
        return false;
    }

    bool fail(int line, std::string message) {
        error_ = Diagnostic{file_, line, std::move(message)};
        return false;
    }

    // Expects the position on a character that is neither blank nor the start of a comment. A '+'
    // or '-' cannot start a token, so "-5" fails at its sign.
    bool readToken(Token& token) {
        char c = peek();
        if (c == '"') {
            return readString(token);
        }
        if (isDigit(c)) {
            return readNumber(token);
        }
        if (isWordStart(c)) {
            token.kind = TokenKind::Word;
            token.text = readWhile(isWordPart);
            return true;
        }
        // Plain char may be signed, which would make bytes from 0x80 up negative. The casts keep
        // them in 128 to 255, so byte 0xC3 is reported as code 195.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            return fail(line_, "unexpected character (code " +
                                   std::to_string(static_cast<unsigned char>(c)) + ")");
        }
        return fail(line_, std::string{"unexpected character '"} + c + "'");
    }

    std::string readWhile(bool (*part)(char)) {
        std::size_t start = pos_;
        while (!atEnd() && part(peek())) {
            ++pos_;
        }
        return std::string{text_.substr(start, pos_ - start)};
    }

    bool readNumber(Token& token) {
        // Read the whole run of letters and digits so that "12ab" is one bad number, not two
        // tokens.
        token.text = readWhile(isWordPart);
        // The text keeps the number as written, so messages can show 0x10 rather than 16.
        std::optional<std::uint32_t> value = parseNumber(token.text);
        if (!value) {
            return fail(token.line, "bad number '" + token.text + "'");
        }
        token.kind = TokenKind::Number;
        token.number = *value;
        return true;
    }

    bool readString(Token& token) {
        token.kind = TokenKind::String;
        ++pos_; // opening quote
        while (true) {
            // A string must close on its own line, so line_ needs no counting in this loop.
            if (atEnd() || peek() == '\n') {
                return fail(token.line, "string without its closing quote");
            }
            char c = peek();
            ++pos_;
            if (c == '"') {
                return true;
            }
            if (c == '\0') {
                // The program's texts end at a NUL: the rest would be lost without a word.
                return fail(token.line, "a NUL byte in a string (texts cannot hold one)");
            }
            // Bytes outside ASCII are copied unchanged here, though they are refused outside
            // strings.
            if (c != '\\') {
                token.text.push_back(c);
                continue;
            }
            // A backslash at the end of a line does not continue the string.
            if (atEnd() || peek() == '\n') {
                return fail(token.line, "string without its closing quote");
            }
            char escaped = peek();
            ++pos_;
            switch (escaped) {
            case '"':
            case '\\':
                token.text.push_back(escaped);
                break;
            case 'n':
                token.text.push_back('\n');
                break;
            case 't':
                token.text.push_back('\t');
                break;
            default:
                return fail(token.line, std::string{"unknown escape '\\"} + escaped +
                                            "' in string (use \\\" \\\\ \\n or \\t)");
            }
        }
    }

    std::string_view text_;
    const std::string& file_;
    std::size_t pos_ = 0;
    int line_ = 1;
    Diagnostic error_;
};

} // namespace

// std::from_chars does not accept a 0x prefix, so it is cut off first: "0x1F" becomes "1F" in base
// 16, which is 31. A bare "0x" is too short for that and fails as a decimal number. A leading zero
// does not mean octal: "010" is ten.
std::optional<std::uint32_t> parseNumber(std::string_view digits) {
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    std::uint32_t value = 0;
    const char* last = digits.data() + digits.size();
    auto [end, ec] = std::from_chars(digits.data(), last, value, base);
    // Overflow sets ec, so 4294967295 passes and 4294967296 does not. Empty input sets it too.
    // Comparing the end refuses "12ab", where reading stops after 12.
    if (ec != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

LexResult tokenize(std::string_view text, const std::string& file) {
    return Lexer{text, file}.run();
}

} // namespace qvrc
