/*
 * Turns a COM name into its port number and a number back into a name. A name that cannot be read
 * gives number 0 and a message.
 */
#include "launcher/com_name.h"

#include "dos/devices.h"

#include <cctype>

namespace qpm::launcher {

ComNameResult parseComName(std::string_view text) {
    auto upper = [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    if (text.size() < 4 || upper(text[0]) != 'C' || upper(text[1]) != 'O' ||
        upper(text[2]) != 'M') {
        return {0, "a port is named COM1 to COM4"};
    }
    const std::string_view digits = text.substr(3);
    int number = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return {0, "a port is named COM1 to COM4"};
        }
        // Once past the last port the value stays put, so a long run of digits cannot overflow:
        // "COM99999" stops at 9 and is refused below, while "COM01" still reads as 1.
        number = number > dos::kPortCount ? number : number * 10 + (c - '0');
    }
    if (number < 1 || number > dos::kPortCount) {
        return {0, "COM number must be 1 to 4"};
    }
    return {number, std::nullopt};
}

std::string formatComName(int number) {
    return "COM" + std::to_string(number);
}

} // namespace qpm::launcher
