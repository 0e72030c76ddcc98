// A fault in a resource script, as the operator of the build sees it: "file:line: what is wrong".
#pragma once

#include <string>

namespace qvrc {

struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;

    std::string text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

} // namespace qvrc
