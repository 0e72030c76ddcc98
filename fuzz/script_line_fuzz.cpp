// Any line of an operator script: it is skipped, parsed into an action, or refused with a
// message, never anything else.
#include "frontend/script/action.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto parsed = qpm::scriptfe::parseLine(line);
    const int outcomes =
        (parsed.skip ? 1 : 0) + (parsed.action ? 1 : 0) + (parsed.error.empty() ? 0 : 1);
    if (outcomes != 1) {
        std::abort();
    }
    if (parsed.action && parsed.action->kind == qpm::scriptfe::Action::Kind::kType &&
        parsed.action->text.size() >= size) {
        std::abort();
    }
    return 0;
}
