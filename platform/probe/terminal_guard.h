// A local terminal's own settings around a probe. The termios driver makes the terminal raw when
// it opens it (no echo, no line editing, no output processing, modem lines ignored) and leaves it
// so, as the program wants; none of that shows through the category-1 functions, so the probe
// keeps the terminal's settings from before the open and puts them back after the close.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

namespace qpm::probe {

class TerminalGuard {
  public:
    // Reads the settings of the terminal at `path`; holds nothing where it cannot (the open
    // that follows then fails or finds the reason itself).
    explicit TerminalGuard(const std::string& path);
    // Puts them back; answers why it could not, or nothing.
    std::optional<std::string> putBack() const;

  private:
    std::string path_;
    std::optional<termios> saved_;
};

} // namespace qpm::probe
