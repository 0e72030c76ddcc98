// Any text given to --port: the parser never fails other than with a message, and what it
// accepts prints in a canonical form that parses back to the same thing.
#include "options/port_uri.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = qpm::options::parsePortUri(text);
    if (!parsed.uri) {
        if (parsed.error.empty()) {
            std::abort();
        }
        return 0;
    }
    const std::string canonical = qpm::options::formatPortUri(*parsed.uri);
    const auto again = qpm::options::parsePortUri(canonical);
    if (!again.uri || qpm::options::formatPortUri(*again.uri) != canonical) {
        std::abort();
    }
    return 0;
}
