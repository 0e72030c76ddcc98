// Every open session of this process, so that each terminal goes back as the driver found it
// (raw_mode.h) also when the process ends without closing it: at exit, and on a signal that
// ends the process by default (the handler is installed only where the signal's disposition is
// still the default, and is reset before the signal is raised again).
#pragma once

#include "serial/tty/term_state.h"

#include <string>

namespace qpm::serial::tty {

class PutBack {
  public:
    // Registers the terminal open on FD, its settings as FOUND at the open, and this process's
    // lock file for it (empty: none).
    PutBack(int fd, const TermState& found, const std::string& lockFile);
    ~PutBack();
    PutBack(const PutBack&) = delete;
    PutBack& operator=(const PutBack&) = delete;

    // A device control block set the read mode: VMIN and VTIME stay as it set them.
    void readModeSet();
    bool readModeWasSet() const;
    // Puts the terminal back now, as at the close; 0 or the errno of the failing call.
    int putBackNow() const;

  private:
    int slot_ = -1; // -1: no room in the table; the close still puts the terminal back
    int fd_;
    TermState found_;
    bool readModeSet_ = false;
};

// Puts every terminal this process has open back and removes its lock files. Only system calls
// and plain arithmetic: safe in a signal handler.
void putBackEverySession() noexcept;

} // namespace qpm::serial::tty
