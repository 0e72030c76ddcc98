// Writing checked resources as a C++ source file of constant tables.
#pragma once

#include "rc/script.h"

#include <string>
#include <string_view>

namespace qvrc {

// A translation unit defining `const qpm::res::Bundle& <symbol>()`, a name symbolFault accepts. The
// same script always gives the same text, byte for byte.
std::string emitCpp(const Script& script, std::string_view symbol);

} // namespace qvrc
