// quorvel's own way to open the window: the whole command line goes to the window program,
// which the process becomes (the same process id, standard streams, environment and exit
// status), so that only a run with a window maps Qt.
#include "launcher/windowed.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include <unistd.h>

#ifndef QV_WINDOW_PROGRAM
#error "QV_WINDOW_PROGRAM, the window program's path from quorvel's folder, is not set"
#endif

namespace qpm::launcher {
namespace {

constexpr int kNoFrontEnd = 1;

// The running executable as the kernel names it: neither argv[0] nor a search path, which the
// caller's environment could point at another program. Nothing, with the errno, when the link
// cannot be read.
std::optional<std::string> ownPath(int& error) {
    std::string path(256, '\0');
    while (true) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            error = errno;
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

int runWindowed(const options::Options&, const Program&, const Streams& streams, char** argv) {
    int error = 0;
    std::optional<std::string> self = ownPath(error);
    if (!self) {
        streams.err << "quorvel: cannot find the window program (/proc/self/exe: "
                    << std::strerror(error) << "); use --script FILE to run without a display\n";
        return kNoFrontEnd;
    }
    // The link names the executable with every symbolic link resolved, so ".." in the way
    // from its folder is that folder's parent.
    const std::string program =
        (std::filesystem::path(*self).parent_path() / QV_WINDOW_PROGRAM).lexically_normal();
    streams.out.flush();
    streams.err.flush();
    ::execv(program.c_str(), argv);
    error = errno;
    streams.err << "quorvel: cannot start the window program " << program << " ("
                << std::strerror(error) << "); use --script FILE to run without a display\n";
    return kNoFrontEnd;
}

} // namespace qpm::launcher
