// UUCP lock files (LCK..NAME holding a process id) in /var/lock and /run/lock, asked before the
// probe's guard opens the terminal. The termios driver refuses an open that such a lock protects
// by the same rules (its own reason carries the same words), and keeps out a device another
// process holds through flock or TIOCEXCL; DosOpen hands the probe only the code.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qpm::probe {

// Why the device at `path` (its real name: symlinks resolved) is held by another process, or
// nothing. `lockDirs` are searched in order (tests give their own).
std::optional<std::string> heldByLockFile(const std::string& path,
                                          const std::vector<std::string>& lockDirs = {"/var/lock",
                                                                                      "/run/lock"});

} // namespace qpm::probe
