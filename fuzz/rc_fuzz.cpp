// Arbitrary bytes as a resource script. The script may include itself or "x.rc" (the same bytes)
// and name "i.xpm" (the same bytes again), so one input reaches the include, dialog and image
// readers alike. A compile must end with resources or one diagnostic, never a crash.
#include "rc/emit_cpp.h"
#include "rc/parser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    qvrc::FileReader reader = [&text](const std::string& path) -> std::optional<std::string> {
        if (path == "/f/main.rc" || path == "/f/x.rc" || path == "/f/i.xpm") {
            return text;
        }
        return std::nullopt;
    };
    qvrc::ParseResult result = qvrc::parseScript("/f/main.rc", reader);
    if (!result.error) {
        std::string cpp = qvrc::emitCpp(result.script, "Fuzzed");
        if (cpp.empty()) {
            __builtin_trap();
        }
    } else if (result.error->message.empty()) {
        __builtin_trap();
    }
    return 0;
}
