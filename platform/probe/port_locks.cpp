#include "probe/port_locks.h"

#include "serial/lock_file.h"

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
        const long pid = serial::lockFileHolder(lock);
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
