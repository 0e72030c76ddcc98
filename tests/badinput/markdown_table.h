// The tables of docs/bad-input.md as both of its tests read them: a row is a line `| a | b |`,
// its cells split at ` | `, and a cell in backquotes holds input in the table's notation.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace badinputtest {

struct TableRow {
    std::vector<std::string> cells;
    int line = 0; // in the document, from 1
};

// The rows of `width` cells whose second cell is in backquotes: the cases of the one table of
// that width, without its heading and separator rows.
std::vector<TableRow> tableRows(const std::filesystem::path& doc, std::size_t width);

// The cell without its backquotes; a cell without them as it is.
std::string unquote(const std::string& cell);

// The notation of an input cell: `\n` between lines, `\xNN` for any byte and `\\` for a
// backslash. It is also the form in which the transcript echoes a line, so each line is kept
// both ways.
struct Lines {
    std::vector<std::string> written; // as the table writes them
    std::vector<std::string> bytes;   // as the program reads them
};
Lines decode(const std::string& text);

// The lines, each ended by a line feed: a script's text, or a stretch of a transcript.
std::string joined(const std::vector<std::string>& lines);

} // namespace badinputtest
