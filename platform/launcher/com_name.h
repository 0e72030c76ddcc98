// "COMn", the names the device table knows (n = 1 to 4).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qpm::launcher {

struct ComNameResult {
    int number = 0;                   // 1..4 when there is no error
    std::optional<std::string> error; // what is wrong with the name
};

// Takes "COMn" in any letter case.
ComNameResult parseComName(std::string_view text);
std::string formatComName(int number);

} // namespace qpm::launcher
