// UUCP lock files, the lock serial programs agree on beside the kernel's own: LCK..NAME in the
// lock directory, holding the process id of the holder in ASCII (ten columns and a newline) or,
// as old programs write it, as a 4-byte binary int. NAME is the device's real name (a symlink
// such as /dev/serial/by-id/... is resolved first), so every name of one device finds one lock.
#pragma once

#include "serial/lock_file.h"

#include <string>
#include <vector>

namespace qpm::serial::tty {

// Where lock files are looked for, in order; the first that takes a file gets ours.
std::vector<std::string> defaultLockDirs();

// The process id a lock file names, read in either form (serial/lock_file.h).
using serial::lockFileHolder;

// The name of the lock file for the device at PATH: LCK.. and the base name of its real path;
// empty where the path does not resolve.
std::string lockNameOf(const std::string& path);

// This process's own lock on a device while a port is open. A lock of a process that is gone
// is stale and taken over; the lock goes when the port closes (and, through the put-back, when
// the process ends).
class UucpLock {
  public:
    UucpLock() = default;
    ~UucpLock() { release(); }
    UucpLock(UucpLock&& other) noexcept : file_(std::move(other.file_)) { other.file_.clear(); }
    UucpLock& operator=(UucpLock&& other) noexcept;
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // Looks for a live holder of the device at PATH in every one of DIRS and, where there is
    // none, writes this process's lock into the first that takes it. Answers why the device is
    // held ("held by process N (lock file F)"), or nothing. Where no directory takes a file
    // (none there, no permission), the device is opened without a lock of ours.
    std::string take(const std::string& path, const std::vector<std::string>& dirs);
    // Removes the lock if it is still this process's.
    void release();
    // The lock file this process holds; empty while it holds none.
    const std::string& file() const { return file_; }

  private:
    std::string file_;
};

} // namespace qpm::serial::tty
