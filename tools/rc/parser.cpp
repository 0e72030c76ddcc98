/*
 * Turns a resource script and the files it includes into one ParseResult by recursive descent.
 * parseScript reads the main script and hands it to parseFile, which tokenizes it whole and lets
 * parseTopLevel pass each statement to the parser for its keyword; INCLUDE leads back into
 * parseFile for the nested file. One ParseContext goes through the whole run and carries the
 * resources, the header names, the stack of open files and the error. A false return stops every
 * level above it, with the error already recorded in the context.
 */
#include "rc/parser.h"

#include "rc/header_defines.h"
#include "rc/parse_context.h"

#include <algorithm>

namespace qvrc {

namespace {

// Declared ahead because the calls form a circle: parseFile runs parseTopLevel, which runs
// parseInclude, which runs parseFile on the nested file.
bool parseFile(ParseContext& context, const std::string& path, const std::string& text);

bool parseInclude(ParseContext& context, Cursor& cursor, int line) {
    std::string relative;
    if (!context.expectString(cursor, "the quoted path of the file to include", relative)) {
        return false;
    }
    std::string path = resolveBeside(cursor.file(), relative);
    const auto& stack = context.includeStack;
    // Only files still open are on the stack, so two INCLUDEs of the same file one after the other
    // pass, and its statements are then parsed twice. The comparison is by path text, which
    // resolveBeside has normalized for included files.
    if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
        return context.fail(cursor, line, "INCLUDE \"" + relative + "\" includes itself again");
    }
    // The stack holds the main script as well.
    if (static_cast<int>(stack.size()) > kMaxNesting) {
        // With a limit of 2, the main script (stack 1) may include a file, and that file (stack 2)
        // another; an INCLUDE in the third file sees a stack of 3 and fails.
        return context.fail(cursor, line,
                            "INCLUDE \"" + relative + "\" nests files deeper than " +
                                std::to_string(kMaxNesting));
    }
    const SourceText source = context.read(path);
    if (!source.text) {
        return context.fail(cursor, line,
                            "cannot read included file \"" + relative + "\"" + source.because());
    }
    return parseFile(context, path, *source.text);
}

// DEFINES "header.h": the names the header's `#define NAME NUMBER` lines give, for the ids of
// everything after this line, in this file and in files it includes later.
bool parseDefines(ParseContext& context, Cursor& cursor, int line) {
    std::string relative;
    if (!context.expectString(cursor, "the quoted path of a header", relative)) {
        return false;
    }
    const std::string path = resolveBeside(cursor.file(), relative);
    const SourceText source = context.read(path);
    if (!source.text) {
        return context.fail(cursor, line,
                            "cannot read header \"" + relative + "\"" + source.because());
    }
    HeaderDefinesResult header = readHeaderDefines(*source.text, path);
    if (header.error) {
        // Reported at the header's own file and line, not at the DEFINES line that named it.
        return context.fail(header.error->file, header.error->line, header.error->message);
    }
    for (HeaderDefine& define : header.defines) {
        std::string where = path + ":" + std::to_string(define.line);
        // emplace leaves an existing entry alone, so the first value and its place survive for the
        // message below. A name repeated with the same value passes: 5 and again 5 is accepted, 5
        // and then 6 fails.
        const auto [name, added] =
            context.names.emplace(define.name, ParseContext::Name{define.value, where});
        if (!added && name->second.value != define.value) {
            return context.fail(path, define.line,
                                define.name + " defined again as " + std::to_string(define.value) +
                                    " (first as " + std::to_string(name->second.value) + " at " +
                                    name->second.where + ")");
        }
    }
    return true;
}

bool parseTopLevel(ParseContext& context, Cursor& cursor) {
    while (cursor.peek().kind != TokenKind::End) {
        const Token& token = cursor.next();
        // The keyword's line, kept for the statement parsers, which move the cursor on past it.
        int line = token.line;
        if (token.kind != TokenKind::Word) {
            return context.fail(cursor, line,
                                "expected a keyword such as DIALOG, found " + describe(token));
        }
        bool ok = false;
        if (token.text == "INCLUDE") {
            ok = parseInclude(context, cursor, line);
        } else if (token.text == "DEFINES") {
            ok = parseDefines(context, cursor, line);
        } else if (token.text == "STRINGTABLE") {
            ok = parseStringTable(context, cursor, line, false);
        } else if (token.text == "MESSAGETABLE") {
            ok = parseStringTable(context, cursor, line, true);
        } else if (token.text == "MENU") {
            ok = parseMenu(context, cursor, line);
        } else if (token.text == "ACCELTABLE") {
            ok = parseAcceleratorTable(context, cursor, line);
        } else if (token.text == "ICON") {
            ok = parseIcon(context, cursor, line);
        } else if (token.text == "DIALOG") {
            ok = parseDialog(context, cursor, line);
        } else {
            return context.fail(cursor, line, "unknown keyword '" + token.text + "'");
        }
        // The statement's parser has recorded its own error, so none is added here.
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool parseFile(ParseContext& context, const std::string& path, const std::string& text) {
    LexResult lexed = tokenize(text, path);
    // Tokenizing comes before any parsing, so a lexical error on the last line keeps every
    // statement of this file from running.
    if (lexed.error) {
        return context.fail(lexed.error->file, lexed.error->line, lexed.error->message);
    }
    // Pushed before parsing so that an INCLUDE inside sees this file as open, and popped after
    // success and failure alike to keep the stack balanced.
    context.includeStack.push_back(path);
    Cursor cursor{std::move(lexed.tokens), path};
    bool ok = parseTopLevel(context, cursor);
    context.includeStack.pop_back();
    return ok;
}

} // namespace

ParseResult parseScript(const std::string& path, const FileReader& reader) {
    ParseContext context{reader};
    const SourceText source = context.read(path);
    if (!source.text) {
        context.fail(path, 0, "cannot read the resource script" + source.because());
    } else {
        // The returned bool can be dropped: a failure is in context.error, which goes into the
        // result along with what was parsed before it.
        parseFile(context, path, *source.text);
    }
    return ParseResult{std::move(context.script), std::move(context.dependencies),
                       std::move(context.error)};
}

} // namespace qvrc
