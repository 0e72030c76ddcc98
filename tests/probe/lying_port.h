// A simulated port that lies or fails in exactly one way, for the probe's tests: every request
// goes to an honest simulated port, except where the chosen fault steps in.
#pragma once

#include "serial/port.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvtest {

struct Fault {
    enum class Kind {
        kNone,
        kIgnores,           // `function` answers 0 and does nothing
        kSetsAnother,       // `function` (41h) sets 2400 whatever was asked
        kRefusesButChanges, // `function` is carried out, and answers 87
        kRefuses,           // `function` answers 87 and does nothing
        kNotThere,          // `function` answers 22
        kHangs,             // `function` takes ten seconds (on the test's clock), then works
        kFailsFrom,         // from request number `after` on (counted from 0), everything is 31
        kCouples,           // `function` (41h) also sets even parity
        kSignals,           // request number `after` raises SIGTERM before it is carried out
        kSessionDies,       // from request `after` on, the session fails (31); a new one works
        kSticks,            // `function` works once; later calls answer 0 and do nothing
    };
    Kind kind = Kind::kNone;
    std::uint8_t function = 0;
    int after = 0;
};

// The test's clock: it moves only when a fault makes it.
struct TestClock {
    std::chrono::steady_clock::time_point now{};
};

// Every function that reached the port, in order, across opens.
using CallLog = std::vector<std::uint8_t>;

class LyingDevice final : public qpm::serial::Device {
  public:
    LyingDevice(std::shared_ptr<qpm::serial::Device> honest, Fault fault,
                std::shared_ptr<TestClock> clock, std::shared_ptr<CallLog> calls)
        : honest_(std::move(honest)), fault_(fault), clock_(std::move(clock)),
          calls_(std::move(calls)) {}
    qpm::serial::OpenResult open() override;

  private:
    std::shared_ptr<qpm::serial::Device> honest_;
    Fault fault_;
    std::shared_ptr<TestClock> clock_;
    std::shared_ptr<CallLog> calls_;
    std::shared_ptr<int> requests_ = std::make_shared<int>(0); // across opens
};

} // namespace qvtest
