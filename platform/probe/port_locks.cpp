#include "probe/port_locks.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace qpm::probe {

std::optional<std::string> heldByLockFile(const std::string& path,
                                          const std::vector<std::string>& lockDirs) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const std::string& dir : lockDirs) {
        const std::string lock = dir + "/LCK.." + name;
        std::ifstream file(lock);
        if (!file) {
            continue;
        }
        // The process id is written in ASCII (or, by old programs, as a binary int); a lock whose
        // process is gone is stale and holds nothing.
        long pid = 0;
        if (!(file >> pid) || pid <= 0) {
            continue;
        }
        if (pid == static_cast<long>(::getpid())) {
            continue;
        }
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
            return "held by process " + std::to_string(pid) + " (lock file " + lock + ")";
        }
    }
    return std::nullopt;
}

} // namespace qpm::probe
