// Shared state of one compile while the script and its includes are read: the resources found
// so far, the files read, the first error, and the small readers every block uses.
#pragma once

#include "rc/diagnostic.h"
#include "rc/lexer.h"
#include "rc/script.h"
#include "rc/source_files.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvrc {

// The tokens of one file and the reading position in them.
class Cursor {
  public:
    Cursor(std::vector<Token> tokens, std::string file)
        : tokens_(std::move(tokens)), file_(std::move(file)) {}

    const Token& peek() const { return tokens_[pos_]; }
    const Token& next() {
        const Token& token = tokens_[pos_];
        if (token.kind != TokenKind::End) {
            ++pos_;
        }
        return token;
    }
    bool peekWord(const char* word) const {
        return peek().kind == TokenKind::Word && peek().text == word;
    }
    const std::string& file() const { return file_; }

  private:
    std::vector<Token> tokens_; // never empty: the lexer ends it with an End token
    std::size_t pos_ = 0;
    std::string file_;
};

// Where a block stands after one look at its next token.
enum class BlockStep : std::uint8_t { More, Ended, Failed };

class ParseContext;

// The ids of one kind already taken, with where each was first defined.
class IdRegistry {
  public:
    // `what` names the kind of id, `where` the block the ids must be unique in, if not the script.
    explicit IdRegistry(std::string what, std::string where = {})
        : what_(std::move(what)), where_(std::move(where)) {}
    // False (and the error set) when `id` is taken already.
    bool claim(ParseContext& context, const Cursor& cursor, int line, std::uint32_t id);

  private:
    std::string what_;
    std::string where_;
    std::map<std::uint32_t, std::string> firstAt_;
};

class ParseContext {
  public:
    explicit ParseContext(FileReader reader) : reader_(std::move(reader)) {}

    Script script;
    std::vector<std::string> dependencies; // every file read, in the order first read
    std::optional<Diagnostic> error;

    IdRegistry stringIds{"string id"};
    IdRegistry messageIds{"message id"};
    IdRegistry menuIds{"menu id"};
    IdRegistry acceleratorIds{"accelerator table id"};
    IdRegistry iconIds{"icon id"};
    IdRegistry dialogIds{"dialog id"};

    // The names that headers read with DEFINES give ids, and where each was defined.
    struct Name {
        std::uint32_t value = 0;
        std::string where; // "file:line"
    };
    std::map<std::string, Name, std::less<>> names;

    // Reads a file the script names; records it as a dependency.
    SourceText read(const std::string& path);

    bool fail(const std::string& file, int line, std::string message);
    bool fail(const Cursor& cursor, int line, std::string message) {
        return fail(cursor.file(), line, std::move(message));
    }

    bool expectNumber(Cursor& cursor, const char* what, std::uint32_t max, std::uint32_t& out);
    // An id is a number or a name that a DEFINES header gave.
    bool expectId(Cursor& cursor, const char* what, std::uint16_t& out);
    bool expectCoordinate(Cursor& cursor, const char* what, std::int16_t& out);
    bool expectString(Cursor& cursor, const char* what, std::string& out);
    bool expectWord(Cursor& cursor, const char* word);

    // END closes the block; the end of the file or a word that begins a new top-level block
    // means its END is missing.
    BlockStep step(Cursor& cursor, const std::string& block, int beginLine);

    // Include files currently being read, outermost first, to refuse cycles.
    std::vector<std::string> includeStack;

  private:
    FileReader reader_;
};

// How deep submenus may nest in a menu, and included files in each other: far more than a menu
// or a project needs, few enough that no input can exhaust the stack of the recursive readers.
constexpr int kMaxNesting = 16;

bool isTopLevelKeyword(const std::string& word);
std::string describe(const Token& token);

// Block readers; each starts just after its keyword, whose line is `line`.
bool parseStringTable(ParseContext& context, Cursor& cursor, int line, bool messages);
bool parseMenu(ParseContext& context, Cursor& cursor, int line);
bool parseAcceleratorTable(ParseContext& context, Cursor& cursor, int line);
bool parseIcon(ParseContext& context, Cursor& cursor, int line);
bool parseDialog(ParseContext& context, Cursor& cursor, int line);

} // namespace qvrc
