// The names a C header of the program gives its ids: every `#define NAME NUMBER` line, so that a
// resource script says `DIALOG IDD_SETBITRATE` and the number is written once, in the header.
#pragma once

#include "rc/diagnostic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvrc {

struct HeaderDefine {
    std::string name;
    std::uint32_t value = 0;
    int line = 0;
};

struct HeaderDefinesResult {
    std::vector<HeaderDefine> defines; // in the order of the header's lines
    std::optional<Diagnostic> error;
};

// Reads the lines `#define NAME NUMBER`, each optionally followed by a // or /* comment; the
// number is decimal or 0x hexadecimal. Every other line (other directives, macros with
// parameters or expressions, declarations) is passed over: a script that uses such a name is
// told the name is unknown. Conditionals are not evaluated. A NAME defined twice with two values
// is a fault of the header. `file` only names the header in diagnostics.
HeaderDefinesResult readHeaderDefines(std::string_view text, const std::string& file);

} // namespace qvrc
