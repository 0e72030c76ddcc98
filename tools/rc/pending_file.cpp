#include "rc/pending_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qvrc {

namespace {

// Creates a temporary file beside `target` ("DIR/.NAME.PID-N.tmp"), never one that exists.
int createBeside(const std::string& target, std::string& path) {
    const std::filesystem::path where{target};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12 at -O3 takes `"." + std::string` for an overlapping
        // copy (-Wrestrict), a false warning that would fail a Release build.
        std::string name = ".";
        name += where.filename().string();
        name += '.';
        name += std::to_string(getpid());
        name += '-';
        name += std::to_string(attempt);
        name += ".tmp";
        path = (where.parent_path() / name).string();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t n = write(fd, contents.data(), contents.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

PendingFile::PendingFile(std::string target, std::string_view contents)
    : target_(std::move(target)) {
    // What the target is now, through symbolic links, found before any other file is written.
    struct stat status {};
    if (stat(target_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            fail(EISDIR);
            return;
        }
        if (S_ISSOCK(status.st_mode)) {
            fail("a socket, which takes no file");
            return;
        }
        if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode)) {
            // Opened now, so a FIFO without a reader fails before any other output is renamed.
            openTarget();
            direct_ = contents;
            return;
        }
    }
    std::string path;
    const int fd = createBeside(target_, path);
    if (fd < 0) {
        fail(errno);
        return;
    }
    temporary_ = path;
    const bool written = writeAll(fd, contents);
    const int writeError = errno;
    // close() reports what a full disk or a lost network file system held back until now.
    if (close(fd) != 0 || !written) {
        fail(written ? errno : writeError);
    }
}

PendingFile::~PendingFile() {
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
    }
    if (targetFd_ >= 0) {
        close(targetFd_);
    }
}

bool PendingFile::fail(int code) {
    return fail(std::string{std::strerror(code)});
}

bool PendingFile::fail(const std::string& reason) {
    if (!error_) {
        error_ = "cannot write " + target_ + " (" + reason + ")";
    }
    return false;
}

void PendingFile::openTarget() {
    // Without blocking, so a FIFO nobody reads is refused at once instead of waiting for ever;
    // the writes then block as usual while the reader takes the bytes.
    targetFd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (targetFd_ < 0) {
        errno == ENXIO ? fail("a FIFO that no process reads") : fail(errno);
        return;
    }
    const int flags = fcntl(targetFd_, F_GETFL);
    if (flags < 0 || fcntl(targetFd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        fail(errno);
    }
}

bool PendingFile::writeIntoTarget() {
    const int fd = targetFd_;
    targetFd_ = -1;
    const bool written = writeAll(fd, direct_);
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        return fail(written ? errno : writeError);
    }
    return true;
}

bool PendingFile::commit() {
    if (error_) {
        return false;
    }
    if (targetFd_ >= 0) {
        return writeIntoTarget();
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return fail(errno);
    }
    temporary_.clear();
    return true;
}

} // namespace qvrc
