#include "probe/port_locks.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qpm::probe {

namespace {

// The process id a lock file names: ASCII (blanks, digits, a newline), or the 4-byte binary int
// of old programs; 0 where it holds neither. The termios driver reads them by the same rules
// when it opens the device (serial/tty/uucp_lock.h); the probe asks first, because its guard
// opens the terminal before the driver does.
long holderOf(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return 0;
    }
    std::array<char, 64> text{};
    const ssize_t n = ::read(fd, text.data(), text.size() - 1);
    ::close(fd);
    if (n <= 0) {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const long ascii = std::strtol(text.data(), &end, 10);
    if (errno == 0 && end != text.data() && ascii > 0) {
        while (end < text.data() + n && (*end == '\n' || *end == ' ')) {
            ++end;
        }
        if (end == text.data() + n) {
            return ascii;
        }
    }
    if (n == static_cast<ssize_t>(sizeof(std::int32_t))) {
        std::int32_t binary = 0;
        std::memcpy(&binary, text.data(), sizeof binary);
        return binary > 0 ? binary : 0;
    }
    return 0;
}

} // namespace

std::optional<std::string> heldByLockFile(const std::string& path,
                                          const std::vector<std::string>& lockDirs) {
    // Under the device's real name: /dev/serial/by-id/... finds LCK..ttyUSB0.
    char resolved[PATH_MAX];
    const std::string real = ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
    const std::string name = real.substr(real.rfind('/') + 1);
    for (const std::string& dir : lockDirs) {
        std::string lock = dir;
        lock.append("/LCK..").append(name);
        // A lock whose process is gone is stale and holds nothing; our own is ours.
        const long pid = holderOf(lock);
        if (pid <= 0 || pid == static_cast<long>(::getpid())) {
            continue;
        }
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
            return "held by process " + std::to_string(pid) + " (lock file " + lock + ")";
        }
    }
    return std::nullopt;
}

} // namespace qpm::probe
