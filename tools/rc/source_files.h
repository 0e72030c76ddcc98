// Where the compiler's input comes from. The command line reads the disk; tests and the fuzz
// target hand in files held in memory.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qvrc {

// The contents of the file at `path`, or nothing when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

std::optional<std::string> readFileFromDisk(const std::string& path);

// `relative` as seen from the directory of the file `from` (absolute paths stay as they are).
std::string resolveBeside(const std::string& from, const std::string& relative);

} // namespace qvrc
