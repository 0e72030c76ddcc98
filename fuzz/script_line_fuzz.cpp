// Any line of an operator script: it is skipped, parsed into an action, or refused with a
// message, never anything else; and whatever its bytes, its echo and its quoted form are
// printable ASCII only.
#include "frontend/script/action.h"
#include "frontend/script/quoting.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool printableOnly(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace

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
    if (!printableOnly(qpm::scriptfe::escaped(line)) ||
        !printableOnly(qpm::scriptfe::quoted(line)) ||
        !printableOnly(qpm::scriptfe::escaped(parsed.error))) {
        std::abort();
    }
    return 0;
}
