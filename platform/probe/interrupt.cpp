#include "probe/interrupt.h"

#include <csignal>

namespace qpm::probe {

namespace {

volatile std::sig_atomic_t caught = 0;
struct sigaction formerInt {};
struct sigaction formerTerm {};
// Guards within guards (a lab's child is the parent forked, inside the parent's guard) keep the
// outer one's handlers and what it caught: a signal that came before the inner one was made
// still ends the run.
int depth = 0;

extern "C" void noteSignal(int signal) {
    caught = signal;
}

} // namespace

InterruptGuard::InterruptGuard() {
    if (depth++ > 0) {
        return;
    }
    caught = 0;
    struct sigaction action {};
    action.sa_handler = &noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a wait in the driver ends early and the run goes on
    sigaction(SIGINT, &action, &formerInt);
    sigaction(SIGTERM, &action, &formerTerm);
}

InterruptGuard::~InterruptGuard() {
    if (--depth > 0) {
        return;
    }
    sigaction(SIGINT, &formerInt, nullptr);
    sigaction(SIGTERM, &formerTerm, nullptr);
}

int interruptSignal() {
    return caught;
}

} // namespace qpm::probe
