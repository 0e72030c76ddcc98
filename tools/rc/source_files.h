// Where the compiler's input comes from. The command line reads the disk; tests and the fuzz
// target hand in files held in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace qvrc {

// The contents of a file, or nothing with the reason where the reader knows one.
struct SourceText {
    std::optional<std::string> text;
    std::string reason; // "No such file or directory"; empty when none is known

    // A reader that knows no reasons returns the optional contents alone.
    SourceText(std::optional<std::string> contents = std::nullopt) : text(std::move(contents)) {}
    static SourceText refused(std::string why) {
        SourceText result;
        result.reason = std::move(why);
        return result;
    }
    // " (reason)" for a message, or nothing.
    std::string because() const { return reason.empty() ? "" : " (" + reason + ")"; }
};

using FileReader = std::function<SourceText(const std::string& path)>;

// The most a script, header or image may hold: far beyond any resource script, small enough that
// a wrong file (an image of a disk, a log) is refused at once instead of read into memory.
constexpr std::size_t kMaxSourceBytes = std::size_t{16} << 20;

// Reads a regular file of at most kMaxSourceBytes; a larger one is refused before it is read.
SourceText readFileFromDisk(const std::string& path);

// `relative` as seen from the directory of the file `from` (absolute paths stay as they are).
std::string resolveBeside(const std::string& from, const std::string& relative);

} // namespace qvrc
