/*
 * Tries the first bytes of a lock file as decimal text, then as a raw int; 0 covers every failure,
 * so callers cannot tell a missing file from an unreadable one.
 */
#include "serial/lock_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qpm::serial {

long lockFileHolder(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return 0;
    }
    std::array<char, 64> text{};
    // One byte stays unread, so the zeroed buffer still ends in a NUL for strtol.
    const ssize_t n = ::read(fd, text.data(), text.size() - 1);
    ::close(fd);
    if (n <= 0) {
        return 0;
    }
    // ASCII: blanks, digits, a newline.
    char* end = nullptr;
    // strtol reports overflow through errno and does not reset it on success.
    errno = 0;
    const long ascii = std::strtol(text.data(), &end, 10);
    if (errno == 0 && end != text.data() && ascii > 0) {
        while (end < text.data() + n && (*end == '\n' || *end == ' ')) {
            ++end;
        }
        // Text is tried first: "123\n", also four bytes, gives 123 here and never reaches the
        // binary reading.
        if (end == text.data() + n) {
            return ascii;
        }
    }
    // Binary: exactly the bytes of an int in this machine's order.
    if (n == static_cast<ssize_t>(sizeof(std::int32_t))) {
        std::int32_t binary = 0;
        std::memcpy(&binary, text.data(), sizeof binary);
        return binary > 0 ? binary : 0;
    }
    return 0;
}

} // namespace qpm::serial
