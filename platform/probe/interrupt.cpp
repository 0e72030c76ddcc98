#include "probe/interrupt.h"

#include <csignal>
#include <unistd.h>

namespace qpm::probe {

namespace {

volatile std::sig_atomic_t caught = 0;

// Every signal whose default action ends the process, less those of a fault in the process
// itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT): after one of those no run
// can go on. The real-time signals end it too; they are added at run time.
constexpr int kFixed[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM,
                          SIGTERM,   SIGUSR1, SIGUSR2, SIGXCPU,   SIGXFSZ,
                          SIGVTALRM, SIGPROF, SIGIO,   SIGSTKFLT, SIGPWR};
constexpr int kFixedCount = sizeof kFixed / sizeof kFixed[0];
constexpr int kMaxSignals = kFixedCount + 64 + 1;

int signals[kMaxSignals] = {};
struct sigaction former[kMaxSignals] = {};
// Guards within guards (a lab's child is the parent forked, inside the parent's guard) keep the
// outer one's handlers and what it caught: a signal that came before the inner one was made
// still ends the run.
int depth = 0;

void listSignals() {
    if (signals[0] != 0) {
        return;
    }
    int n = 0;
    for (int s : kFixed) {
        signals[n++] = s;
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX && n < kMaxSignals - 1; ++s) {
        signals[n++] = s;
    }
    signals[n] = 0;
}

extern "C" void noteSignal(int signal, siginfo_t* info, void*) {
    // The kernel raises SIGPIPE and SIGXFSZ for a write of this very process as if the process
    // had sent them to itself (SI_USER from its own pid); the write then fails with its errno.
    if ((signal == SIGPIPE || signal == SIGXFSZ) && info != nullptr && info->si_code == SI_USER &&
        info->si_pid == ::getpid()) {
        return;
    }
    caught = signal;
}

} // namespace

InterruptGuard::InterruptGuard() {
    if (depth++ > 0) {
        return;
    }
    listSignals();
    caught = 0;
    struct sigaction action {};
    action.sa_sigaction = &noteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in the driver ends early and the run goes on.
    action.sa_flags = SA_SIGINFO;
    for (int i = 0; signals[i] != 0; ++i) {
        sigaction(signals[i], nullptr, &former[i]);
        // One the process was started to ignore (nohup's SIGHUP, a shell's trap '') ends
        // nothing, and stays ignored.
        if (former[i].sa_handler != SIG_IGN) {
            sigaction(signals[i], &action, nullptr);
        }
    }
}

InterruptGuard::~InterruptGuard() {
    if (--depth > 0) {
        return;
    }
    for (int i = 0; signals[i] != 0; ++i) {
        sigaction(signals[i], &former[i], nullptr);
    }
}

int interruptSignal() {
    return caught;
}

const int* interruptingSignals() {
    listSignals();
    return signals;
}

} // namespace qpm::probe
