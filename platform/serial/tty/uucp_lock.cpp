#include "serial/tty/uucp_lock.h"

#include "serial/lock_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace qpm::serial::tty {

namespace {

// Whether process PID exists (EPERM: it does, as another user's).
bool alive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string{};
}

// Writes this process's lock as FILE, never over another's: the content goes into a file of
// its own first, then takes the name with link(2), which fails where the name exists. Answers
// the errno of the failure, 0 on success.
int writeLock(const std::string& dir, const std::string& file) {
    const std::string temporary = dir + "/LTMP." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno;
    }
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
    const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
    int err = written ? 0 : errno;
    ::close(fd);
    if (err == 0 && ::link(temporary.c_str(), file.c_str()) != 0) {
        err = errno;
    }
    ::unlink(temporary.c_str());
    return err;
}

} // namespace

std::vector<std::string> defaultLockDirs() {
    return {"/var/lock", "/run/lock"};
}

std::string lockNameOf(const std::string& path) {
    const std::string real = realPath(path);
    if (real.empty()) {
        return {};
    }
    return "LCK.." + real.substr(real.rfind('/') + 1);
}

UucpLock& UucpLock::operator=(UucpLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::move(other.file_);
        other.file_.clear();
    }
    return *this;
}

std::string UucpLock::take(const std::string& path, const std::vector<std::string>& dirs) {
    release();
    const std::string name = lockNameOf(path);
    if (name.empty()) {
        return {}; // no such device: the open says so
    }
    // /var/lock is a link to /run/lock on most systems: one directory, looked at once.
    std::vector<std::string> places;
    std::set<std::string> seen;
    for (const std::string& dir : dirs) {
        const std::string real = realPath(dir);
        if (!real.empty() && seen.insert(real).second) {
            places.push_back(real);
        }
    }
    const long self = static_cast<long>(::getpid());
    const auto liveHolder = [&](const std::string& file) -> std::string {
        const long pid = lockFileHolder(file);
        if (pid != self && alive(pid)) {
            return "held by process " + std::to_string(pid) + " (lock file " + file + ")";
        }
        return {};
    };
    const auto fileIn = [&name](const std::string& dir) {
        std::string file = dir;
        file += '/';
        file += name;
        return file;
    };
    for (const std::string& dir : places) {
        if (std::string why = liveHolder(fileIn(dir)); !why.empty()) {
            return why;
        }
    }
    for (const std::string& dir : places) {
        const std::string file = fileIn(dir);
        // Twice at most: a stale lock (its process gone, or a leftover with our own number) is
        // removed and the name taken again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int err = writeLock(dir, file);
            if (err == 0) {
                file_ = file;
                return {};
            }
            if (err != EEXIST) {
                break; // this directory takes no file of ours: the next one may
            }
            if (std::string why = liveHolder(file); !why.empty()) {
                return why; // taken by another process meanwhile
            }
            if (lockFileHolder(file) == self) {
                return {}; // another session of this process holds it: its own open says so
            }
            ::unlink(file.c_str());
        }
    }
    return {};
}

void UucpLock::release() {
    if (file_.empty()) {
        return;
    }
    if (lockFileHolder(file_) == static_cast<long>(::getpid())) {
        ::unlink(file_.c_str());
    }
    file_.clear();
}

} // namespace qpm::serial::tty
