// Text in a transcript or a message: every line stays one line of printable ASCII, whatever
// bytes a script, a program or a device put in it, so nothing reaches the operator's terminal
// as a control sequence and a transcript is always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace qpm::scriptfe {

// `text` with a backslash written as \\ and every byte that is not printable ASCII as \xNN
// (lower-case hex): the form of the `> ACTION` echo and of messages.
std::string escaped(std::string_view text);

// `text` between double quotes, with \n, \" and \\ for a newline, a quote and a backslash, and
// \xNN for any other byte that is not printable ASCII.
std::string quoted(std::string_view text);

} // namespace qpm::scriptfe
