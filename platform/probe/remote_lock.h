// One probe at a time for a remote port. Two probes of one RFC 2217 port (a server that takes
// two clients) would each put back what the other changed, so a probe holds a lock named after
// the server's host and TCP port for as long as it runs: LCK..rfc2217-HOST-PORT, an flock on a
// file under /run/lock (falling back to /var/lock and then /tmp where it cannot create a file
// there, and never missing a lock a probe of another user holds in a directory before them).
// The kernel drops the lock with the process, however it ends; the file goes with a normal end.
// The host is the name as given, not resolved: "localhost" and "127.0.0.1" are two names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qpm::probe {

inline const std::vector<std::string> kRemoteLockDirs = {"/run/lock", "/var/lock", "/tmp"};

class RemotePortLock {
  public:
    RemotePortLock() = default;
    ~RemotePortLock();
    RemotePortLock(const RemotePortLock&) = delete;
    RemotePortLock& operator=(const RemotePortLock&) = delete;

    // Takes the lock of `host` and `port` in the first of `dirs` that takes a file; answers why
    // another probe holds it ("held by another probe, process 123 (lock file ...)"), or nothing.
    // Where no directory takes a file, nothing is locked and nothing is refused.
    std::optional<std::string> take(const std::string& host, const std::string& port,
                                    const std::vector<std::string>& dirs = kRemoteLockDirs);
    // The lock file held, or empty.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
};

// "rfc2217-lab.example-2217": the lock's name for a remote port.
std::string remoteLockName(const std::string& host, const std::string& port);

} // namespace qpm::probe
