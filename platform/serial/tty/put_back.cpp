/*
 * Puts terminals back and removes lock files when the process ends with sessions still open. A
 * PutBack claims a slot in a fixed table and fills it; the exit hook and the signal handler walk
 * the active slots through putBackEverySession. The slot state is what keeps a half-filled entry
 * from being used. Destroying a PutBack only gives up its slot, so a normal close has to call
 * putBackNow itself.
 */
#include "serial/tty/put_back.h"

#include "serial/tty/raw_mode.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qpm::serial::tty {

namespace {

enum SlotState : int { kFree, kClaimed, kActive };

// One open session, as a signal handler may read it: no pointers into the heap.
struct Slot {
    std::atomic<int> state{kFree};
    pid_t owner = 0; // a child after fork(2) inherits the table, never the terminals
    int fd = -1;
    TermState found;
    std::atomic<bool> readModeSet{false};
    char lockFile[PATH_MAX] = {};
};

constinit Slot slots[16];

// The signals whose default action ends the process.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGSEGV, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGIO};

// Starts from the settings as they are now, so what was set through the requests survives. The
// lock file goes last, when the terminal is already back.
void putBackSlot(const Slot& slot) noexcept {
    TermState now;
    if (readTermState(slot.fd, now) == 0) {
        const TermState back = restoredFrom(slot.found, now, slot.readModeSet.load());
        if (!(back == now)) {
            (void)writeTermState(slot.fd, back);
        }
    }
    (void)::ioctl(slot.fd, TIOCNXCL);
    if (slot.lockFile[0] != '\0') {
        (void)::unlink(slot.lockFile);
    }
}

void onEndingSignal(int signal) {
    const int saved = errno;
    putBackEverySession();
    errno = saved;
    // The disposition is the default again (SA_RESETHAND) and the signal is blocked until this
    // handler returns: it then ends the process as it would have.
    (void)::raise(signal);
}

void atExit() {
    putBackEverySession();
}

void watchTheProcessEnd() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(atExit);
        for (const int signal : kEndingSignals) {
            struct sigaction old {};
            // SA_SIGINFO is tested first because sa_handler means something only without that
            // flag.
            if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
                old.sa_handler != SIG_DFL) {
                continue; // someone else's, or ignored: theirs to keep
            }
            struct sigaction ours {};
            ours.sa_handler = onEndingSignal;
            ours.sa_flags = SA_RESETHAND;
            // Blocks the other signals on this thread, so a second one cannot interrupt the
            // restoring halfway.
            sigfillset(&ours.sa_mask);
            (void)::sigaction(signal, &ours, nullptr);
        }
    });
}

} // namespace

PutBack::PutBack(int fd, const TermState& found, const std::string& lockFile)
    : fd_(fd), found_(found) {
    watchTheProcessEnd();
    for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
        // Set anew on each turn: a failed exchange overwrites it with the state it found.
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kClaimed)) {
            Slot& slot = slots[i];
            slot.owner = ::getpid();
            slot.fd = fd;
            slot.found = found;
            slot.readModeSet = false;
            slot.lockFile[0] = '\0';
            // Strictly less leaves room for the final zero; a longer path leaves the name empty,
            // and no file is removed for this slot.
            if (lockFile.size() < sizeof slot.lockFile) {
                std::memcpy(slot.lockFile, lockFile.c_str(), lockFile.size() + 1);
            }
            // Stored last, so whoever sees kActive also sees the fields above filled in.
            slot.state.store(kActive);
            slot_ = i;
            return;
        }
    }
}

PutBack::~PutBack() {
    if (slot_ >= 0) {
        slots[slot_].state.store(kFree);
    }
}

// Kept twice: the member serves putBackNow, the slot's copy serves the process end.
void PutBack::readModeSet() {
    readModeSet_ = true;
    if (slot_ >= 0) {
        slots[slot_].readModeSet.store(true);
    }
}

bool PutBack::readModeWasSet() const {
    return readModeSet_;
}

int PutBack::putBackNow() const {
    TermState now;
    if (const int err = readTermState(fd_, now); err != 0) {
        return err;
    }
    const TermState back = restoredFrom(found_, now, readModeSet_);
    return back == now ? 0 : writeTermState(fd_, back);
}

void putBackEverySession() noexcept {
    // After a fork the child's id differs from the slot's owner, so the child skips its parent's
    // terminals.
    const pid_t self = ::getpid();
    for (const Slot& slot : slots) {
        if (slot.state.load() == kActive && slot.owner == self) {
            putBackSlot(slot);
        }
    }
}

} // namespace qpm::serial::tty
