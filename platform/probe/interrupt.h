// SIGINT and SIGTERM during a probe: the run stops trying and puts the port back before it ends.
#pragma once

namespace qpm::probe {

// Catches SIGINT and SIGTERM for as long as it lives, then puts the former handlers back.
class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// The signal that arrived since the guard was made, or 0.
int interruptSignal();

} // namespace qpm::probe
