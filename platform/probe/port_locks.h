// The usual locks on a local serial device that the driver's own open does not see: UUCP-style
// lock files (LCK..NAME holding a process id) in /var/lock and /run/lock. The driver itself
// keeps out a device another process holds through flock or TIOCEXCL.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qpm::probe {

// Why the device at `path` is held by another process, or nothing. `lockDirs` are searched in
// order (tests give their own).
std::optional<std::string> heldByLockFile(const std::string& path,
                                          const std::vector<std::string>& lockDirs = {"/var/lock",
                                                                                      "/run/lock"});

} // namespace qpm::probe
