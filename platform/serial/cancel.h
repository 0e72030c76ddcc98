// A wait the operator can end. While a driver waits for its device (a connection, a name lookup,
// an answer, an open), the thread that made the request may raise this signal; every driver wait
// that can block watches it beside what it waits for and, once it is raised, gives up as it would
// at its deadline, so the request answers at once (with 31, what a missed deadline answers) and a
// session that survives a missed answer survives this too. The one who raised it clears it once
// the request is over.
#pragma once

#include <atomic>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qpm::serial {

class CancelSignal {
  public:
    // The process's one signal: the drivers' requests are made one at a time.
    static CancelSignal& shared() {
        static CancelSignal signal;
        return signal;
    }

    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;
    ~CancelSignal() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    // From any thread.
    void raise() noexcept {
        raised_.store(true, std::memory_order_release);
        if (fd_ >= 0) {
            const std::uint64_t one = 1;
            (void)!::write(fd_, &one, sizeof one);
        }
    }
    void clear() noexcept {
        raised_.store(false, std::memory_order_release);
        if (fd_ >= 0) {
            std::uint64_t count = 0;
            (void)!::read(fd_, &count, sizeof count);
        }
    }
    bool raised() const noexcept { return raised_.load(std::memory_order_acquire); }

    // Readable while the signal is raised: a wait polls it beside its own descriptor. -1 where
    // the system gave none; such a wait still sees the signal in raised() when it next wakes.
    int fd() const noexcept { return fd_; }

  private:
    CancelSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

    std::atomic<bool> raised_{false};
    int fd_;
};

// Whether the wait under way is to be given up.
inline bool waitCancelled() {
    return CancelSignal::shared().raised();
}

} // namespace qpm::serial
