/*
 * Holds the checks that the block readers share while they turn tokens into resources. The expect
 * functions look at the next token and either consume it, or record an error and leave the cursor
 * in place. Failure travels up as false, while the context keeps the diagnostic. Block readers
 * call step() before each entry to learn whether the block goes on, and claim ids through a
 * registry that remembers where each was first taken.
 */
#include "rc/parse_context.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace qvrc {

namespace {

// A word listed here also ends a block that lacks its END and is not looked up as an id name, so
// adding one takes that spelling away from DEFINES headers.
constexpr std::array<std::string_view, 8> kTopLevelKeywords = {
    "INCLUDE", "DEFINES", "STRINGTABLE", "MESSAGETABLE", "MENU", "ACCELTABLE", "ICON", "DIALOG",
};

} // namespace

bool isTopLevelKeyword(const std::string& word) {
    return std::find(kTopLevelKeywords.begin(), kTopLevelKeywords.end(), word) !=
           kTopLevelKeywords.end();
}

// Numbers appear as written in the script, so 0x10 is not turned into 16.
std::string describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::Word:
        return "'" + token.text + "'";
    case TokenKind::Number:
        return "number " + token.text;
    case TokenKind::String:
        return "string \"" + token.text + "\"";
    case TokenKind::End:
        break;
    }
    return "end of file";
}

bool IdRegistry::claim(ParseContext& context, const Cursor& cursor, int line, std::uint32_t id) {
    // emplace leaves an existing entry alone, so on a duplicate `it` still holds the first place,
    // such as "app.rc:12". The file is part of it because ids may come from different included
    // files.
    auto [it, inserted] = firstAt_.emplace(id, cursor.file() + ":" + std::to_string(line));
    if (!inserted) {
        return context.fail(cursor, line,
                            "duplicate " + what_ + " " + std::to_string(id) + where_ +
                                " (first defined at " + it->second + ")");
    }
    return true;
}

SourceText ParseContext::read(const std::string& path) {
    SourceText text = reader_(path);
    // A failed read adds no dependency, and a repeated one adds no second entry. Paths are
    // compared as spelled.
    if (text.text &&
        std::find(dependencies.begin(), dependencies.end(), path) == dependencies.end()) {
        dependencies.push_back(path);
    }
    return text;
}

bool ParseContext::fail(const std::string& file, int line, std::string message) {
    // The first error stays, so a later failure cannot hide the cause. Returning false lets
    // callers fail and return in one statement.
    if (!error) {
        error = Diagnostic{file, line, std::move(message)};
    }
    return false;
}

// `max` itself is allowed. On failure `out` keeps its value.
bool ParseContext::expectNumber(Cursor& cursor, const char* what, std::uint32_t max,
                                std::uint32_t& out) {
    const Token& token = cursor.peek();
    if (token.kind != TokenKind::Number) {
        return fail(cursor, token.line,
                    std::string{"expected "} + what + ", found " + describe(token));
    }
    if (token.number > max) {
        std::string_view name = what;
        // The article suits "expected a menu id" but not the range message: "a menu id" with 70000
        // gives "menu id 70000 is out of range (0 to 65535)".
        for (std::string_view article : {"a ", "an "}) {
            if (name.substr(0, article.size()) == article) {
                name.remove_prefix(article.size());
            }
        }
        return fail(cursor, token.line,
                    std::string{name} + " " + token.text + " is out of range (0 to " +
                        std::to_string(max) + ")");
    }
    out = cursor.next().number;
    return true;
}

bool ParseContext::expectId(Cursor& cursor, const char* what, std::uint16_t& out) {
    constexpr std::uint32_t kMaxId = std::numeric_limits<std::uint16_t>::max();
    const Token& token = cursor.peek();
    // END or a keyword where an id belongs is a missing id, any other word a name.
    if (token.kind == TokenKind::Word && token.text != "END" && !isTopLevelKeyword(token.text)) {
        const auto name = names.find(token.text);
        if (name == names.end()) {
            return fail(cursor, token.line,
                        "unknown name '" + token.text + "' where " + what +
                            " belongs (no header read with DEFINES defines it)");
        }
        // Names hold 32-bit values, so the range is checked before the cast below can cut them.
        // The message adds the place of the definition, since the value is not visible in the
        // script.
        if (name->second.value > kMaxId) {
            return fail(cursor, token.line,
                        token.text + " is " + std::to_string(name->second.value) + " (" +
                            name->second.where + "), out of range for " + what + " (0 to " +
                            std::to_string(kMaxId) + ")");
        }
        cursor.next();
        out = static_cast<std::uint16_t>(name->second.value);
        return true;
    }
    // Numbers arrive here, and so do END, keywords, strings and the end of the file, which
    // expectNumber reports as "expected ... found ...".
    std::uint32_t value = 0;
    if (!expectNumber(cursor, what, kMaxId, value)) {
        return false;
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

bool ParseContext::expectCoordinate(Cursor& cursor, const char* what, std::int16_t& out) {
    std::uint32_t value = 0;
    // The range is 0 to 32767; the lexer has no negative numbers.
    if (!expectNumber(cursor, what, std::numeric_limits<std::int16_t>::max(), value)) {
        return false;
    }
    out = static_cast<std::int16_t>(value);
    return true;
}

bool ParseContext::expectString(Cursor& cursor, const char* what, std::string& out) {
    const Token& token = cursor.peek();
    if (token.kind != TokenKind::String) {
        return fail(cursor, token.line,
                    std::string{"expected "} + what + ", found " + describe(token));
    }
    out = cursor.next().text;
    return true;
}

bool ParseContext::expectWord(Cursor& cursor, const char* word) {
    if (!cursor.peekWord(word)) {
        return fail(cursor, cursor.peek().line,
                    std::string{"expected "} + word + ", found " + describe(cursor.peek()));
    }
    cursor.next();
    return true;
}

// Consumes only END. After More the next token is still unread and is neither END, a top-level
// keyword nor the end of the file.
BlockStep ParseContext::step(Cursor& cursor, const std::string& block, int beginLine) {
    const Token& token = cursor.peek();
    if (token.kind == TokenKind::Word && token.text == "END") {
        cursor.next();
        return BlockStep::Ended;
    }
    if (token.kind == TokenKind::End ||
        (token.kind == TokenKind::Word && isTopLevelKeyword(token.text))) {
        fail(cursor, token.line,
             "missing END of " + block + " begun at line " + std::to_string(beginLine));
        return BlockStep::Failed;
    }
    return BlockStep::More;
}

} // namespace qvrc
