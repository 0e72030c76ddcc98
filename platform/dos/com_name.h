// The names of the serial ports: exactly "COM1", "COM2", "COM3" and "COM4". DosOpen and the
// launcher's options read them with the one parser here; any other spelling (`com1`, `COM01`)
// names no port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qpm::dos {

constexpr int kPortCount = 4; // COM1..COM4

struct ComNameResult {
    int number = 0;                   // 1..4 when there is no error
    std::optional<std::string> error; // why the text names no port
};

ComNameResult parseComName(std::string_view text);

// "COMn" for n = 1..4.
std::string formatComName(int number);

} // namespace qpm::dos
