/*
 * Picks numeric defines out of a header's text by scanning it line by line, without preprocessing
 * it. readHeaderDefines cuts and numbers the lines, and defineOf eats each one from the front
 * through a view that shrinks as the helpers take their parts. A map of first definitions detects
 * repeats, while the result keeps the header's order.
 */
#include "rc/header_defines.h"

#include "rc/lexer.h"

#include <map>

namespace qvrc {

namespace {

bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNamePart(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// A carriage return counts as blank because lines are cut at the newline alone, which leaves it at
// the end of CRLF lines.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

void skipBlanks(std::string_view& text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
}

// The returned view shares the text's buffer, and is empty when the first character does not fit.
std::string_view takeWhile(std::string_view& text, bool (*part)(char)) {
    std::size_t length = 0;
    while (length < text.size() && part(text[length])) {
        ++length;
    }
    std::string_view taken = text.substr(0, length);
    text.remove_prefix(length);
    return taken;
}

// The define of one line, if it is `#define NAME NUMBER` with nothing but a comment after it.
std::optional<HeaderDefine> defineOf(std::string_view line) {
    skipBlanks(line);
    if (line.empty() || line.front() != '#') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    skipBlanks(line);
    if (takeWhile(line, isNamePart) != "define" || line.empty() || !isBlank(line.front())) {
        return std::nullopt;
    }
    skipBlanks(line);
    if (line.empty() || !isNameStart(line.front())) {
        return std::nullopt;
    }
    const std::string_view name = takeWhile(line, isNamePart);
    if (line.empty() || !isBlank(line.front())) {
        return std::nullopt; // `NAME(` is a macro with parameters; `NAME` alone defines no number
    }
    skipBlanks(line);
    // Taking name characters gets `0x1F` whole. For `1+2` it takes only the 1, and the leftover
    // `+2` then fails the comment test.
    const std::optional<std::uint32_t> value = parseNumber(takeWhile(line, isNamePart));
    skipBlanks(line);
    const bool commentOnly = line.empty() || line.substr(0, 2) == "//" || line.substr(0, 2) == "/*";
    if (!value || !commentOnly) {
        return std::nullopt;
    }
    return HeaderDefine{std::string{name}, *value, 0};
}

} // namespace

HeaderDefinesResult readHeaderDefines(std::string_view text, const std::string& file) {
    HeaderDefinesResult result;
    std::map<std::string, HeaderDefine, std::less<>> seen; // by name, as first defined
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack a newline. Adding 1 to npos would give 0, nothing would be
        // removed and the loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::optional<HeaderDefine> define = defineOf(line);
        if (!define) {
            continue;
        }
        define->line = lineNumber;
        // Values are compared, not spellings, so 16 and 0x10 agree; the first definition is kept.
        if (auto earlier = seen.find(define->name); earlier != seen.end()) {
            if (earlier->second.value != define->value) {
                result.error =
                    Diagnostic{file, lineNumber,
                               define->name + " defined again as " + std::to_string(define->value) +
                                   " (first as " + std::to_string(earlier->second.value) +
                                   " at line " + std::to_string(earlier->second.line) + ")"};
                return result;
            }
            continue;
        }
        // The map needs its copy before the next line moves the define away.
        seen.emplace(define->name, *define);
        result.defines.push_back(std::move(*define));
    }
    return result;
}

} // namespace qvrc
