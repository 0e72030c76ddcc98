/*
 * Reads a descriptor number from the environment and writes one byte to that descriptor on
 * request.
 */
#include "frontend/qt/first_paint.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <unistd.h>

namespace qpm::qtfe {

std::optional<FirstPaintSignal> FirstPaintSignal::fromEnvironment() {
    const char* value = std::getenv(kVariable);
    return value == nullptr ? std::nullopt : parse(value);
}

std::optional<FirstPaintSignal> FirstPaintSignal::parse(std::string_view value) {
    int fd = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fd);
    // The whole value must be a number: "7" is accepted, while "", "7x" and "-1" give no signal.
    if (error != std::errc{} || end != value.data() + value.size() || fd < 0) {
        return std::nullopt;
    }
    return FirstPaintSignal(fd);
}

void FirstPaintSignal::send() const {
    const char byte = 'p';
    // Only an interrupted write is repeated.
    while (::write(fd_, &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace qpm::qtfe
