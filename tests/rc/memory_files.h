// Scripts and images held in memory, so a test states a whole small project in one place.
#pragma once

#include "rc/source_files.h"

#include <map>
#include <string>

namespace qvrc::test {

inline FileReader memoryReader(std::map<std::string, std::string> files) {
    return [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// A 16x16 two-colour picture whose pixels are all `fill`, with `colours` lines given as is.
inline std::string xpm16(const std::string& colourLines, int colourCount, char fill = 'k') {
    std::string text = "/* XPM */\nstatic const char* x[] = {\n\"16 16 " +
                       std::to_string(colourCount) + " 1\",\n" + colourLines;
    for (int row = 0; row < 16; ++row) {
        text += "\"" + std::string(16, fill) + "\"" + (row < 15 ? ",\n" : "\n");
    }
    return text + "};\n";
}

} // namespace qvrc::test
