// A signal during a probe: the run stops trying and puts the port back before it ends. Every
// signal whose default action ends the process is caught (SIGHUP of a closed terminal or a hung
// up process group, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, and the rest of
// that kind), since a process that dies of one leaves its port as the trials left it.
#pragma once

namespace qpm::probe {

// Catches those signals for as long as it lives, then puts the former handlers back.
//
// A SIGPIPE or SIGXFSZ that the process's own write raised (to a pipe nobody reads, such as a
// closed standard error, or past the file size limit) is no interruption: that write fails with
// EPIPE or EFBIG instead, and the run goes on.
class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// The signal that arrived since the guard was made, or 0.
int interruptSignal();

// The signals the guard catches, ended by 0 (for tests).
const int* interruptingSignals();

} // namespace qpm::probe
