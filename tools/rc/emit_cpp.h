// Writing checked resources as a C++ source file of constant tables.
#pragma once

#include "script.h"

#include <string>
#include <string_view>

namespace qvrc {

// True when `symbol` can name the generated function: a C++ identifier.
bool isValidSymbol(std::string_view symbol);

// A translation unit defining `const qpm::res::Bundle& <symbol>()`. The same script always gives
// the same text, byte for byte.
std::string emitCpp(const Script& script, std::string_view symbol);

} // namespace qvrc
