// A request that runs long is told to the slow-request observer on the caller's thread, while
// the driver works on; a quick one, or any request while no observer is connected, is told to
// no one and changes nothing the caller sees.
#include "dos/devices.h"
#include "dos/slow_request.h"
#include "dos/trace_sink.h"
#include "qpm/devioctl.h"
#include "qpm/pmdos.h"
#include "serial/cancel.h"
#include "support/held_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace dos = qpm::dos;
using Clock = std::chrono::steady_clock;
using ::testing::Each;
using ::testing::ElementsAre;

// Records what it is told; after `beatsBeforeRelease` waiting calls it opens the gate.
class Recorder final : public dos::SlowRequestObserver {
  public:
    explicit Recorder(heldtest::Gate& gate, int beatsBeforeRelease = 3)
        : gate_(gate), beats_(beatsBeforeRelease) {}

    void slowRequestBegan() override {
        note("began");
        began = Clock::now();
        heldAtBegin = gate_.inside();
    }
    void slowRequestWaiting() override {
        if (events.empty() || events.back() != "waiting") {
            note("waiting");
        } else {
            threads.push_back(std::this_thread::get_id());
        }
        if (--beats_ == 0) {
            gate_.open();
        }
    }
    void slowRequestEnded() override {
        note("ended");
        heldAtEnd = gate_.inside();
    }

    std::vector<std::string> events; // repeated waiting calls collapse into one
    std::vector<std::thread::id> threads;
    Clock::time_point began{};
    int heldAtBegin = -1;
    int heldAtEnd = -1;

  private:
    void note(const char* what) {
        events.emplace_back(what);
        threads.push_back(std::this_thread::get_id());
    }

    heldtest::Gate& gate_;
    int beats_;
};

struct Lines final : dos::TraceSink {
    void traceLine(std::string_view line) override {
        lines.emplace_back(line);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
};

class SlowRequests : public ::testing::Test {
  protected:
    SlowRequests() {
        dos::resetDevices();
        dos::setDevice(1, std::make_unique<heldtest::HeldDevice>(gate));
    }
    ~SlowRequests() override {
        gate->open();
        dos::setSlowRequestObserver(nullptr);
        dos::setTraceSink(nullptr);
        dos::resetDevices();
        EXPECT_FALSE(gate->overstayed());
    }

    static APIRET open(HFILE* hf) {
        ULONG action = 0;
        return DosOpen("COM1", hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                       OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr);
    }
    static APIRET queryRate(HFILE hf, std::array<std::uint8_t, 2>& data) {
        return DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_GETBAUDRATE, nullptr, 0, nullptr, data.data(), 2,
                           nullptr);
    }

    std::shared_ptr<heldtest::Gate> gate = std::make_shared<heldtest::Gate>();
};

TEST_F(SlowRequests, WithoutAnObserverEveryRequestRunsOnTheCallersThread) {
    gate->open();
    HFILE hf = 0;
    ASSERT_EQ(open(&hf), NO_ERROR);
    std::array<std::uint8_t, 2> data{};
    EXPECT_EQ(queryRate(hf, data), NO_ERROR);
    EXPECT_EQ(DosClose(hf), NO_ERROR);
    EXPECT_THAT(gate->threads(), Each(std::this_thread::get_id()));
    EXPECT_EQ(data, (std::array<std::uint8_t, 2>{0x80, 0x25}));
}

TEST_F(SlowRequests, AQuickRequestIsToldToNoOne) {
    Recorder recorder(*gate);
    dos::setSlowRequestObserver(&recorder);
    HFILE hf = 0;
    ASSERT_EQ(open(&hf), NO_ERROR);
    std::array<std::uint8_t, 2> data{};
    EXPECT_EQ(queryRate(hf, data), NO_ERROR);
    EXPECT_EQ(DosClose(hf), NO_ERROR);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(data, (std::array<std::uint8_t, 2>{0x80, 0x25}));
}

// Each kind of request, held at the driver: the observer hears of it once it has run for the
// threshold, keeps hearing while the driver still holds it, and hears its end once, all on the
// caller's thread; the caller gets the driver's answer and the trace line as without a watch.
TEST_F(SlowRequests, ASlowRequestIsToldOnTheCallersThreadWhileTheDriverWorks) {
    struct Case {
        const char* what;
        std::function<APIRET(HFILE&)> request;
        const char* traced;
    };
    std::array<std::uint8_t, 2> data{};
    const Case cases[] = {
        {"open", [](HFILE& hf) { return open(&hf); }, "open COM1 rc=0"},
        {"ioctl", [&data](HFILE& hf) { return queryRate(hf, data); },
         "ioctl COM1 61h parm=- data=8025 rc=0"},
        {"close", [](HFILE& hf) { return DosClose(hf); }, "close COM1 rc=0"},
    };
    Lines trace;
    dos::setTraceSink(&trace);
    HFILE hf = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder(*gate);
        dos::setSlowRequestObserver(&recorder);
        gate->close();
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(c.request(hf), NO_ERROR);
        EXPECT_THAT(recorder.events, ElementsAre("began", "waiting", "ended"));
        EXPECT_THAT(recorder.threads, Each(std::this_thread::get_id()));
        EXPECT_GE(recorder.began - start, dos::kSlowRequestAfter);
        EXPECT_EQ(recorder.heldAtBegin, 1) << "the driver was still working";
        EXPECT_EQ(recorder.heldAtEnd, 0);
        ASSERT_FALSE(trace.lines.empty());
        EXPECT_EQ(trace.lines.back(), c.traced);
        EXPECT_EQ(trace.threads.back(), std::this_thread::get_id());
        dos::setSlowRequestObserver(nullptr);
    }
    EXPECT_NE(gate->threads().back(), std::this_thread::get_id()) << "the driver worked aside";
    EXPECT_EQ(data, (std::array<std::uint8_t, 2>{0x80, 0x25}));
}

// The drivers work on one thread for the whole run: every watched request, quick or slow, of
// every session goes to the same thread, which is not the caller's.
TEST_F(SlowRequests, EveryWatchedRequestRunsOnTheOneDriverThread) {
    std::array<std::uint8_t, 2> data{};
    for (int session = 0; session < 2; ++session) {
        Recorder recorder(*gate, 1);
        dos::setSlowRequestObserver(&recorder);
        HFILE hf = 0;
        ASSERT_EQ(open(&hf), NO_ERROR);
        for (int request = 0; request < 50; ++request) {
            ASSERT_EQ(queryRate(hf, data), NO_ERROR);
        }
        gate->close(); // one slow request among the quick ones; the first beat opens the gate
        EXPECT_EQ(queryRate(hf, data), NO_ERROR);
        EXPECT_EQ(DosClose(hf), NO_ERROR);
        dos::setSlowRequestObserver(nullptr);
    }
    const std::vector<std::thread::id> threads = gate->threads();
    ASSERT_EQ(threads.size(), 2U * 53U);
    EXPECT_THAT(threads, Each(threads.front()));
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(data, (std::array<std::uint8_t, 2>{0x80, 0x25}));
}

// A driver whose every request waits, for at most 10 s, until the cancel signal is raised, as
// a driver waiting for a device that never answers does; it counts the requests that reach it.
struct CancelWatcher {
    int reached = 0;
    int cancelled = 0;
    std::uint32_t wait() {
        ++reached;
        pollfd p{qpm::serial::CancelSignal::shared().fd(), POLLIN, 0};
        if (::poll(&p, 1, 10000) > 0 && qpm::serial::waitCancelled()) {
            ++cancelled;
            return qpm::serial::kDeviceFailure;
        }
        return qpm::serial::kOk;
    }
};

class WaitingPort final : public qpm::serial::Port {
  public:
    explicit WaitingPort(CancelWatcher& watcher) : watcher_(watcher) {}
    qpm::serial::Result ioctl(std::uint8_t, std::span<const std::uint8_t>,
                              std::span<std::uint8_t>) override {
        return watcher_.wait();
    }
    qpm::serial::Result close() override {
        ++watcher_.reached;
        return qpm::serial::kOk;
    }

  private:
    CancelWatcher& watcher_;
};

class WaitingDevice final : public qpm::serial::Device {
  public:
    explicit WaitingDevice(CancelWatcher& watcher) : watcher_(watcher) {}
    qpm::serial::OpenResult open() override {
        ++watcher_.reached;
        return {qpm::serial::kOk, std::make_unique<WaitingPort>(watcher_)};
    }

  private:
    CancelWatcher& watcher_;
};

// The operator ends the wait at the first beat of a slow request; it holds until the test says
// the program waits for the operator again.
class Canceller final : public dos::SlowRequestObserver {
  public:
    void slowRequestBegan() override {}
    void slowRequestWaiting() override { cancelled = true; }
    void slowRequestEnded() override {}
    bool requestsCancelled() override { return cancelled; }
    bool cancelled = false;
};

// The request whose wait the operator ends answers 31 at once, its driver having seen the signal;
// every request after it answers 31 without reaching the driver until the program waits for the
// operator again; then requests reach the driver as before, and the signal is down.
TEST_F(SlowRequests, ACancelledWaitEndsTheRequestAndEveryOneUntilTheOperatorIsAskedAgain) {
    CancelWatcher watcher;
    dos::setDevice(1, std::make_unique<WaitingDevice>(watcher));
    Canceller canceller;
    dos::setSlowRequestObserver(&canceller);
    HFILE hf = 0;
    ASSERT_EQ(open(&hf), NO_ERROR);
    std::array<std::uint8_t, 2> data{};
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(queryRate(hf, data), ERROR_GEN_FAILURE);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "the driver's bound is 10 s";
    EXPECT_EQ(watcher.cancelled, 1);
    EXPECT_FALSE(qpm::serial::waitCancelled());
    EXPECT_EQ(watcher.reached, 2);

    EXPECT_EQ(queryRate(hf, data), ERROR_GEN_FAILURE);
    HFILE other = 0;
    EXPECT_EQ(open(&other), ERROR_GEN_FAILURE);
    EXPECT_EQ(DosClose(hf), ERROR_GEN_FAILURE);
    EXPECT_EQ(watcher.reached, 2) << "none of them reached the driver";

    canceller.cancelled = false; // the program waited for the operator
    ASSERT_EQ(open(&hf), NO_ERROR);
    EXPECT_EQ(DosClose(hf), NO_ERROR);
    EXPECT_EQ(watcher.reached, 4);
    EXPECT_EQ(watcher.cancelled, 1);
}

// A request refused before it reaches a driver is answered at once, watched or not.
TEST_F(SlowRequests, ARefusedRequestNeverWaits) {
    Recorder recorder(*gate);
    dos::setSlowRequestObserver(&recorder);
    gate->close();
    std::array<std::uint8_t, 2> data{};
    EXPECT_EQ(queryRate(0xBAD, data), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosClose(0xBAD), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(gate->threads().empty());
}

} // namespace
