// Reading a resource script with everything it includes into checked resources.
#pragma once

#include "rc/diagnostic.h"
#include "rc/script.h"
#include "rc/source_files.h"

#include <optional>
#include <string>
#include <vector>

namespace qvrc {

struct ParseResult {
    Script script;
    std::vector<std::string> dependencies; // the script, its includes and images, in reading order
    std::optional<Diagnostic> error;       // the first fault; the script is incomplete then
};

ParseResult parseScript(const std::string& path, const FileReader& reader);

} // namespace qvrc
