#include "rc/pending_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
    std::error_code ec;
    if (std::filesystem::is_directory(target_, ec)) {
        fail(EISDIR); // found now, before any other file takes its place
        return;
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
}

bool PendingFile::fail(int code) {
    if (!error_) {
        error_ = "cannot write " + target_ + " (" + std::strerror(code) + ")";
    }
    return false;
}

bool PendingFile::commit() {
    if (error_) {
        return false;
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return fail(errno);
    }
    temporary_.clear();
    return true;
}

} // namespace qvrc
