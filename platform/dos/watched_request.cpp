#include "dos/watched_request.h"

#include "dos/slow_request.h"
#include "serial/cancel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace qpm::dos {

namespace {

using Steady = std::chrono::steady_clock;

// How long each side looks for the other before it sleeps. The program issues most requests in
// quick pairs and a quick request takes nanoseconds, so a short look spares both the sleep and
// the wake-up, which cost far more than the request.
constexpr std::chrono::microseconds kDriverLooks{50};
constexpr std::chrono::microseconds kCallerLooks{20};

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// The one thread the drivers work on while an observer is connected: started by the first
// watched request and kept for the rest of the run. A request is handed over through one slot,
// since its caller waits for it before handing over the next.
class DriverThread {
  public:
    DriverThread() : thread_([this] { serve(); }) {}
    ~DriverThread() {
        become(kStop);
        thread_.join();
    }
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

    void hand(const std::function<serial::Result()>& request) {
        request_ = &request;
        become(kHanded);
    }

    // Whether the request handed over is done within `limit`.
    bool doneWithin(std::chrono::nanoseconds limit) {
        const Steady::time_point until = Steady::now() + limit;
        const Steady::time_point looked = Steady::now() + kCallerLooks;
        while (Steady::now() < looked) {
            if (state_.load(std::memory_order_acquire) == kDone) {
                return true;
            }
            relax();
        }
        std::unique_lock lock(mutex_);
        const Sleeper sleeper(sleepers_);
        return changed_.wait_until(
            lock, until, [this] { return state_.load(std::memory_order_acquire) == kDone; });
    }

    // Once done: the request's return code, or what it threw.
    serial::Result take() {
        state_.store(kIdle, std::memory_order_release);
        if (error_) {
            std::exception_ptr error = std::move(error_);
            error_ = nullptr;
            std::rethrow_exception(error);
        }
        return rc_;
    }

  private:
    enum State : int { kIdle, kHanded, kDone, kStop };

    void serve() {
        for (;;) {
            const int state = awaitRequest();
            if (state == kStop) {
                return;
            }
            try {
                rc_ = (*request_)();
            } catch (...) {
                error_ = std::current_exception();
            }
            become(kDone);
        }
    }

    // Each side sleeps only after it has said so under the lock and looked once more, and the
    // other side looks for a sleeper only after its change: one of the two always sees the other,
    // so a change is never missed, and a side that finds no sleeper takes no lock.
    void become(int state) {
        state_.store(state, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) != 0) {
            { const std::lock_guard lock(mutex_); }
            changed_.notify_all();
        }
    }

    class Sleeper {
      public:
        explicit Sleeper(std::atomic<int>& count) : count_(count) {
            count_.fetch_add(1, std::memory_order_seq_cst);
        }
        ~Sleeper() { count_.fetch_sub(1, std::memory_order_seq_cst); }
        Sleeper(const Sleeper&) = delete;
        Sleeper& operator=(const Sleeper&) = delete;

      private:
        std::atomic<int>& count_;
    };

    int awaitRequest() {
        const auto wanted = [this] {
            const int state = state_.load(std::memory_order_acquire);
            return state == kHanded || state == kStop;
        };
        const Steady::time_point looked = Steady::now() + kDriverLooks;
        while (Steady::now() < looked) {
            if (wanted()) {
                return state_.load(std::memory_order_acquire);
            }
            relax();
        }
        std::unique_lock lock(mutex_);
        const Sleeper sleeper(sleepers_);
        changed_.wait(lock, wanted);
        return state_.load(std::memory_order_acquire);
    }

    std::atomic<int> state_{kIdle};
    std::atomic<int> sleepers_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<serial::Result()>* request_ = nullptr;
    serial::Result rc_;
    std::exception_ptr error_;
    std::thread thread_; // last: it starts serving once everything above is made
};

DriverThread& driverThread() {
    static DriverThread thread;
    return thread;
}

// One watched request at a time, whichever thread makes it: the driver thread has one slot.
std::mutex& handing() {
    static std::mutex mutex;
    return mutex;
}

SlowRequestObserver*& observer() {
    static SlowRequestObserver* current = nullptr;
    return current;
}

// Set while this thread waits for a watched request, so that a request made from inside the
// wait (which the observer must not do) runs directly instead of waiting inside the wait.
thread_local bool waiting = false;

class WaitMark {
  public:
    WaitMark() { waiting = true; }
    ~WaitMark() { waiting = false; }
    WaitMark(const WaitMark&) = delete;
    WaitMark& operator=(const WaitMark&) = delete;
};

} // namespace

void setSlowRequestObserver(SlowRequestObserver* next) {
    observer() = next;
}

namespace {

// Raises the drivers' cancel signal for the rest of the request it was made for.
class Cancelling {
  public:
    Cancelling() = default;
    ~Cancelling() {
        if (raised_) {
            serial::CancelSignal::shared().clear();
        }
    }
    Cancelling(const Cancelling&) = delete;
    Cancelling& operator=(const Cancelling&) = delete;

    void raise() {
        if (!raised_) {
            raised_ = true;
            serial::CancelSignal::shared().raise();
        }
    }
    bool raised() const { return raised_; }

  private:
    bool raised_ = false;
};

} // namespace

serial::Result runWatched(const std::function<serial::Result()>& request) {
    SlowRequestObserver* watcher = observer();
    if (watcher == nullptr || waiting) {
        return request();
    }
    if (watcher->requestsCancelled()) {
        return {serial::kDeviceFailure, "cancelled"}; // the operator ended this gesture's wait
    }
    const WaitMark mark;
    const std::lock_guard one(handing());
    DriverThread& driver = driverThread();
    Cancelling cancelling;
    driver.hand(request);
    // Waited for to the end before the answer is read: every driver wait has its own bound, and
    // gives it up at once when cancelled.
    if (!driver.doneWithin(kSlowRequestAfter)) {
        watcher->slowRequestBegan();
        while (!driver.doneWithin(kSlowRequestBeat)) {
            watcher->slowRequestWaiting();
            if (watcher->requestsCancelled()) {
                cancelling.raise();
            }
        }
        watcher->slowRequestEnded();
    }
    serial::Result rc = driver.take();
    return cancelling.raised() ? serial::Result{serial::kDeviceFailure, "cancelled"} : rc;
}

// A session that came about while its open was being cancelled is closed again: the open answers
// 31, as cancelled.
serial::OpenResult openWatched(serial::Device& device) {
    serial::OpenResult opened;
    const std::uint32_t rc = runWatched([&device, &opened] {
        opened = device.open();
        return opened.rc;
    });
    if (rc != serial::kOk && opened.port) {
        (void)opened.port->close();
        opened.port.reset();
    }
    opened.rc = rc;
    if (opened.port) {
        opened.port = std::make_unique<WatchedPort>(std::move(opened.port));
    }
    return opened;
}

serial::Result WatchedPort::ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                                  std::span<std::uint8_t> data) {
    return runWatched([&] { return inner_->ioctl(function, parm, data); });
}

serial::Result WatchedPort::close() {
    return runWatched([&] { return inner_->close(); });
}

std::uint32_t WatchedPort::write(std::span<const std::uint8_t> bytes, std::size_t& written) {
    return runWatched([&] { return inner_->write(bytes, written); });
}

std::uint32_t WatchedPort::read(std::span<std::uint8_t> into, std::size_t& got) {
    return runWatched([&] { return inner_->read(into, got); });
}

std::optional<serial::LineCounters> WatchedPort::counters() {
    std::optional<serial::LineCounters> counted;
    (void)runWatched([&] {
        counted = inner_->counters();
        return std::uint32_t{0};
    });
    return counted;
}

} // namespace qpm::dos
