#include "rc/source_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qvrc {

namespace {

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

std::string tooLarge() {
    return "larger than " + std::to_string(kMaxSourceBytes >> 20) + " MiB";
}

} // namespace

SourceText readFileFromDisk(const std::string& path) {
    // O_NONBLOCK: a FIFO put where a file belongs opens at once and is refused below, instead of
    // waiting for a writer.
    const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        return SourceText::refused(std::strerror(errno));
    }
    struct stat status {};
    if (fstat(file.fd, &status) != 0) {
        return SourceText::refused(std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        return SourceText::refused(std::strerror(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        return SourceText::refused("not a regular file");
    }
    if (static_cast<std::uintmax_t>(status.st_size) > kMaxSourceBytes) {
        return SourceText::refused(tooLarge());
    }
    // Read to the end, not to the size seen: a file that grows past the bound meanwhile is
    // refused all the same.
    std::string contents(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t filled = 0;
    while (true) {
        if (filled == contents.size()) {
            if (contents.size() > kMaxSourceBytes) {
                return SourceText::refused(tooLarge());
            }
            contents.resize(std::min(contents.size() + 4096, kMaxSourceBytes + 1));
        }
        const ssize_t n = read(file.fd, contents.data() + filled, contents.size() - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return SourceText::refused(std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    contents.resize(filled);
    return SourceText{std::move(contents)};
}

std::string resolveBeside(const std::string& from, const std::string& relative) {
    std::filesystem::path target{relative};
    if (target.is_absolute()) {
        return target.lexically_normal().string();
    }
    // With from "res/app.rc" and relative "../a.xpm", the joined "res/../a.xpm" normalises to
    // "a.xpm".
    return (std::filesystem::path{from}.parent_path() / target).lexically_normal().string();
}

} // namespace qvrc
