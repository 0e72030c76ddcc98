#include "probe/report_file.h"

#include "probe/interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace qpm::probe {

namespace {

// The longest a FIFO's reader or a device may take nothing before the report is given up.
constexpr int kStallMs = 10000;

std::string cannotWrite(int error) {
    return std::string("cannot write (") + std::strerror(error) + ")";
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// SIGPIPE (a reader that went away) and SIGXFSZ (the file size limit) raised by the writes below
// would end the process; ignored while they last, the write fails with EPIPE or EFBIG instead.
// Every other signal that ends a process waits until the report is whole or given up, so that
// no half-written file is left beside the report.
class OwnWriteSignals {
  public:
    OwnWriteSignals() {
        sigset_t block;
        sigemptyset(&block);
        for (const int* s = interruptingSignals(); *s != 0; ++s) {
            // A blocked signal is never discarded as ignored: it would wait, and end the
            // process once the handler is back.
            if (*s != SIGPIPE && *s != SIGXFSZ) {
                sigaddset(&block, *s);
            }
        }
        sigprocmask(SIG_BLOCK, &block, &mask_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &pipe_);
        sigaction(SIGXFSZ, &ignore, &size_);
    }
    ~OwnWriteSignals() {
        sigaction(SIGPIPE, &pipe_, nullptr);
        sigaction(SIGXFSZ, &size_, nullptr);
        sigprocmask(SIG_SETMASK, &mask_, nullptr);
    }
    OwnWriteSignals(const OwnWriteSignals&) = delete;
    OwnWriteSignals& operator=(const OwnWriteSignals&) = delete;

  private:
    sigset_t mask_{};
    struct sigaction pipe_ {};
    struct sigaction size_ {};
};

// Writes all of `text`; a descriptor that takes nothing for kStallMs is given up. Answers the
// errno of the failure, or 0. Each write waits for room first and is at most what a pipe takes
// at once, so that a descriptor shared with others, which stays blocking, cannot hang either.
int writeAll(int fd, const std::string& text) {
    constexpr std::size_t kChunk = 4096;
    std::size_t done = 0;
    while (done < text.size()) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, kStallMs);
        if (ready == 0) {
            return ETIMEDOUT;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        const ssize_t n = ::write(fd, text.data() + done, std::min(kChunk, text.size() - done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return errno;
        } else if (n == 0) {
            return EIO;
        }
    }
    return 0;
}

// The descriptor a name of this process's own ("/dev/stdout", "/dev/fd/3", "/proc/self/fd/3")
// stands for, or -1. Written through that descriptor, the report goes where its other writer
// has got to (after the table on standard output), not over it from the start.
int ownDescriptor(const std::string& name) {
    if (name == "/dev/stdin") {
        return 0;
    }
    if (name == "/dev/stdout") {
        return 1;
    }
    if (name == "/dev/stderr") {
        return 2;
    }
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (name.starts_with(prefix) && name.size() > prefix.size() &&
            name.size() - prefix.size() <= 9 &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
            return std::atoi(name.c_str() + prefix.size());
        }
    }
    return -1;
}

} // namespace

ReportFile::~ReportFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

ReportFile::ReportFile(ReportFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

ReportFile& ReportFile::operator=(ReportFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::optional<std::string> ReportFile::open(const std::string& name) {
    if (const int own = ownDescriptor(name); own >= 0) {
        struct stat st {};
        if (::fstat(own, &st) != 0) {
            return cannotWrite(errno);
        }
        if (S_ISDIR(st.st_mode)) {
            return cannotWrite(EISDIR);
        }
        fd_ = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
        return fd_ < 0 ? std::optional(cannotWrite(errno)) : std::nullopt;
    }
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            return cannotWrite(errno);
        }
        // A new file: its directory must take it. A dangling symbolic link is left alone.
        struct stat link {};
        if (::lstat(name.c_str(), &link) == 0) {
            return "a symbolic link to nothing: give the file itself";
        }
        path_ = name;
        return tryDirectory();
    }
    if (S_ISDIR(st.st_mode)) {
        return cannotWrite(EISDIR);
    }
    if (S_ISSOCK(st.st_mode)) {
        return "a socket: give a file, a device or a FIFO";
    }
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        fd_ = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            if (errno == ENXIO && S_ISFIFO(st.st_mode)) {
                return "a FIFO that no process reads (start its reader first)";
            }
            return cannotWrite(errno);
        }
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        return "neither a file, a device nor a FIFO";
    }
    // A regular file is replaced where it really is, a symbolic link to it kept.
    char real[PATH_MAX];
    if (::realpath(name.c_str(), real) == nullptr) {
        return cannotWrite(errno);
    }
    path_ = real;
    if (::access(path_.c_str(), W_OK) != 0) {
        return cannotWrite(errno);
    }
    return tryDirectory();
}

int ReportFile::makeTemporary(std::string& name) const {
    const auto slash = path_.rfind('/');
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    name = directoryOf(path_) + "/." + base + ".XXXXXX";
    return ::mkostemp(name.data(), O_CLOEXEC);
}

// The directory must take the file the report is written to (its permissions, a file system
// mounted read-only, one that takes no files at all): one made and removed at once proves it
// and leaves nothing behind, whatever ends the run later.
std::optional<std::string> ReportFile::tryDirectory() const {
    std::string temp;
    const int fd = makeTemporary(temp);
    if (fd < 0) {
        return cannotWrite(errno);
    }
    ::close(fd);
    ::unlink(temp.c_str());
    return std::nullopt;
}

std::optional<std::string> ReportFile::write(const std::string& text) {
    OwnWriteSignals signals;
    if (fd_ >= 0) {
        const int error = writeAll(fd_, text);
        const int closed = ::close(fd_);
        const int closeError = errno;
        fd_ = -1;
        if (error != 0) {
            return error == ETIMEDOUT ? "cannot write (its reader took nothing for " +
                                            std::to_string(kStallMs / 1000) + " s)"
                                      : cannotWrite(error);
        }
        return closed == 0 ? std::nullopt : std::optional(cannotWrite(closeError));
    }
    if (path_.empty()) {
        return cannotWrite(EBADF);
    }
    std::string temp;
    const int fd = makeTemporary(temp);
    if (fd < 0) {
        return cannotWrite(errno);
    }
    // The report keeps the mode of the one it replaces, or takes a new file's.
    struct stat old {};
    if (::stat(path_.c_str(), &old) == 0) {
        (void)::fchown(fd, old.st_uid, old.st_gid); // as root; a user owns what it writes
        (void)::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd, 0666 & ~mask);
    }
    int error = writeAll(fd, text);
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temp.c_str(), path_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        return cannotWrite(error);
    }
    return std::nullopt;
}

} // namespace qpm::probe
