#include "dos/watched_request.h"

#include "dos/slow_request.h"

#include <future>
#include <thread>

namespace qpm::dos {

namespace {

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

std::uint32_t runWatched(const std::function<std::uint32_t()>& request) {
    SlowRequestObserver* watcher = observer();
    if (watcher == nullptr || waiting) {
        return request();
    }
    const WaitMark mark;
    std::packaged_task<std::uint32_t()> task(request);
    std::future<std::uint32_t> result = task.get_future();
    // Joined before the result is read: every driver wait has its own bound, so this ends.
    std::jthread worker(std::move(task));
    if (result.wait_for(kSlowRequestAfter) == std::future_status::timeout) {
        watcher->slowRequestBegan();
        while (result.wait_for(kSlowRequestBeat) == std::future_status::timeout) {
            watcher->slowRequestWaiting();
        }
        watcher->slowRequestEnded();
    }
    worker.join();
    return result.get();
}

serial::OpenResult openWatched(serial::Device& device) {
    serial::OpenResult opened;
    const std::uint32_t rc = runWatched([&device, &opened] {
        opened = device.open();
        return opened.rc;
    });
    opened.rc = rc;
    if (opened.port) {
        opened.port = std::make_unique<WatchedPort>(std::move(opened.port));
    }
    return opened;
}

std::uint32_t WatchedPort::ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                                 std::span<std::uint8_t> data) {
    return runWatched([&] { return inner_->ioctl(function, parm, data); });
}

std::uint32_t WatchedPort::close() {
    return runWatched([&] { return inner_->close(); });
}

} // namespace qpm::dos
