// One line of an operator script, parsed. Pure: no window services are touched, so the parser
// can be tested and fuzzed alone.
#pragma once

#include "win/frontend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qpm::scriptfe {

struct Action {
    enum class Kind { kMenu, kKey, kClick, kType, kSpin, kShow, kClose };
    Kind kind = Kind::kShow;
    std::uint16_t id = 0; // menu item or control
    win::KeyPress key;    // kKey
    std::string text;     // kType: the rest of the line, possibly empty
    win::SpinDirection direction = win::SpinDirection::kUp; // kSpin
};

struct ParsedLine {
    bool skip = false;            // a blank line or a comment
    std::optional<Action> action; // set when the line is an action
    std::string error;            // set when it is neither: why it cannot be carried out
};

// `line` without its line end.
ParsedLine parseLine(std::string_view line);

} // namespace qpm::scriptfe
