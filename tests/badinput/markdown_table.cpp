/*
 * Reads the case rows out of a Markdown table and turns their cells into test input. Cells come
 * out of tableRows raw; unquote takes off the backquotes, decode splits the notation into lines in
 * both forms, and joined makes one text of whichever form the caller picks. No state is kept
 * between calls.
 */
#include "badinput/markdown_table.h"

#include <fstream>
#include <string_view>

namespace badinputtest {

std::vector<TableRow> tableRows(const std::filesystem::path& doc, std::size_t width) {
    std::ifstream in(doc);
    std::vector<TableRow> rows;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.starts_with("| ") || !text.ends_with(" |")) {
            continue;
        }
        TableRow row{{}, number};
        const std::string inner = text.substr(2, text.size() - 4);
        for (std::size_t from = 0;;) {
            const std::size_t bar = inner.find(" | ", from);
            // For the last cell bar is npos, so the length is far more than what is left and
            // substr takes the rest.
            row.cells.push_back(inner.substr(from, bar - from));
            if (bar == std::string::npos) {
                break;
            }
            from = bar + 3;
        }
        if (row.cells.size() == width && row.cells[1].starts_with('`')) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string unquote(const std::string& cell) {
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') {
        return cell.substr(1, cell.size() - 2);
    }
    return cell;
}

Lines decode(const std::string& text) {
    // One line is open from the start, so an empty cell gives one empty line and `a\n` gives two.
    Lines lines{{""}, {""}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = std::string_view(text).substr(i);
        if (rest.starts_with("\\n")) {
            lines.written.emplace_back();
            lines.bytes.emplace_back();
            ++i;
        } else if (rest.starts_with("\\\\")) {
            // Both backslashes are consumed together, so in `\\n` the n stays a letter and starts
            // no new line.
            lines.written.back() += "\\\\";
            lines.bytes.back() += '\\';
            ++i;
        } else if (rest.size() >= 4 && rest.starts_with("\\x")) {
            lines.written.back() += rest.substr(0, 4);
            lines.bytes.back() +=
                static_cast<char>(std::stoi(std::string(rest.substr(2, 2)), nullptr, 16));
            i += 3;
        } else {
            lines.written.back() += text[i];
            lines.bytes.back() += text[i];
        }
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

} // namespace badinputtest
