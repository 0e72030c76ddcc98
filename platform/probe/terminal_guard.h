// A local terminal around a probe. The termios driver makes the terminal raw when it opens it
// (no echo, no line editing, no output processing, modem lines ignored) and leaves it so, as the
// program wants; none of that shows through the category-1 functions, so the probe keeps the
// terminal's settings from before the open and puts them back after the close.
//
// The guard holds a descriptor of its own from before the driver's open until after its close:
// the terminal is never closed by its last user in between, which would drop DTR and RTS
// (HUPCL) and reset many attached boards.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

namespace qpm::probe {

class TerminalGuard {
  public:
    explicit TerminalGuard(const std::string& path);
    ~TerminalGuard();
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

    // Why another process holds the terminal through TIOCEXCL (which the kernel lets a
    // privileged open through), or nothing. The driver's own open keeps out one held by flock.
    const std::optional<std::string>& held() const { return held_; }
    // Puts the settings back; answers why it could not, or nothing.
    std::optional<std::string> putBack() const;

  private:
    std::string path_;
    int fd_ = -1;
    std::optional<termios> saved_;
    std::optional<std::string> held_;
};

} // namespace qpm::probe
