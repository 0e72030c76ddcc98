#include "probe/interrupt.h"

#include <csignal>

namespace qpm::probe {

namespace {

volatile std::sig_atomic_t caught = 0;
struct sigaction formerInt {};
struct sigaction formerTerm {};

extern "C" void noteSignal(int signal) {
    caught = signal;
}

} // namespace

InterruptGuard::InterruptGuard() {
    caught = 0;
    struct sigaction action {};
    action.sa_handler = &noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a wait in the driver ends early and the run goes on
    sigaction(SIGINT, &action, &formerInt);
    sigaction(SIGTERM, &action, &formerTerm);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &formerInt, nullptr);
    sigaction(SIGTERM, &formerTerm, nullptr);
}

int interruptSignal() {
    return caught;
}

} // namespace qpm::probe
