#include "probe/remote_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

namespace qpm::probe {

namespace {

constexpr int kAttempts = 3; // a lock file removed between our open and our lock: try again

// The process id a lock file holds, as text, or "?" when it holds none.
std::string holderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    long pid = 0;
    if (n > 0 && std::sscanf(text, "%ld", &pid) == 1 && pid > 0) {
        return std::to_string(pid);
    }
    return "?";
}

std::string heldMessage(int fd, const std::string& path) {
    return "held by another probe, process " + holderOf(fd) + " (lock file " + path + ")";
}

// Whether another process holds the lock at `path`, looked at through a descriptor that only
// reads (a file in a directory this process cannot write to, made by another user).
std::optional<std::string> heldThere(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> held;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        held = heldMessage(fd, path);
    }
    ::close(fd);
    return held;
}

} // namespace

std::string remoteLockName(const std::string& host, const std::string& port) {
    std::string name = "rfc2217-";
    for (const char c : host) {
        const auto u = static_cast<unsigned char>(c);
        name += std::isalnum(u) || c == '.' || c == '-' ? static_cast<char>(std::tolower(u)) : '_';
    }
    return name + "-" + port;
}

RemotePortLock::~RemotePortLock() {
    if (fd_ >= 0) {
        // Removed while still held, so that nobody takes the lock of a file on its way out.
        ::unlink(path_.c_str());
        ::close(fd_);
    }
}

std::optional<std::string> RemotePortLock::take(const std::string& host, const std::string& port,
                                                const std::vector<std::string>& dirs) {
    const std::string name = "LCK.." + remoteLockName(host, port);
    for (const std::string& dir : dirs) {
        std::string path = dir;
        path.append("/").append(name);
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const int fd =
                ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
            if (fd < 0) {
                break; // not here: a lock held here all the same still counts
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                std::string why = errno == EWOULDBLOCK ? heldMessage(fd, path) : std::string();
                ::close(fd);
                if (!why.empty()) {
                    return why;
                }
                break;
            }
            // The file locked must still be the one under the name.
            struct stat locked {
            }, named{};
            if (::fstat(fd, &locked) != 0 || ::stat(path.c_str(), &named) != 0 ||
                locked.st_ino != named.st_ino || locked.st_dev != named.st_dev) {
                ::close(fd);
                continue;
            }
            char text[32];
            const int n =
                std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
            if (::ftruncate(fd, 0) != 0 ||
                ::pwrite(fd, text, static_cast<std::size_t>(n), 0) != n) {
                // The lock holds without its process id; a message then names none.
            }
            fd_ = fd;
            path_ = path;
            return std::nullopt;
        }
        if (auto held = heldThere(path)) {
            return held;
        }
    }
    return std::nullopt;
}

} // namespace qpm::probe
