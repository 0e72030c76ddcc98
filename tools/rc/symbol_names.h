// The name the generated C++ file gives its function (--symbol): one the file can declare at
// global scope and that then compiles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvrc {

// Why `symbol` cannot name the generated function, or nothing when it can: it must be a C++
// identifier, not a keyword, not a name reserved to the compiler and its library (a double
// underscore, or an underscore and a capital at the start, as the predefined macros are), and
// none of the global names the generated file itself uses.
std::optional<std::string> symbolFault(std::string_view symbol);

} // namespace qvrc
