// The UUCP lock files serial programs leave in /var/lock: who holds one.
//
// The termios driver takes and honours them when it opens a device; the probe looks first,
// because its guard opens the terminal before the driver does. Both read a lock by this one rule.
#pragma once

#include <string>

namespace qpm::serial {

// The process id a lock file names: ASCII (blanks, digits, a newline), or the 4-byte binary int
// of old programs; 0 where it holds neither or cannot be read.
long lockFileHolder(const std::string& file);

} // namespace qpm::serial
