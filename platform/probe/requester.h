// Requests to the port under probe, through the control-program services as the program sends
// them: each timed on a clock the tests can replace, and counted.
#pragma once

#include "qpm/pmtypes.h"
#include "serial/port.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qpm::probe {

using Clock = std::function<std::chrono::steady_clock::time_point()>;
Clock steadyClock();

struct Answer {
    std::uint32_t rc = 0;
    std::vector<std::uint8_t> data; // the data packet after the call
    std::chrono::nanoseconds took{};
    bool timedOut = false; // took longer than the time limit of one request
    // Why it failed, in the driver's words ("connection refused", "injected"), or what the code
    // means; "" for success.
    std::string reason;

    bool ok() const { return rc == serial::kOk && !timedOut; }
    // 31 or a time-out: the device failed, which is no answer about the function.
    bool failed() const { return rc == serial::kDeviceFailure || timedOut; }
    // 22: the function does not exist on this port.
    bool notThere() const { return rc == serial::kBadCommand && !timedOut; }
};

class ReasonWatch;

class Requester {
  public:
    // `reasons`, where given, tells each failure's reason (the watch outlives the requester).
    Requester(HFILE handle, Clock clock, std::chrono::nanoseconds limit,
              ReasonWatch* reasons = nullptr);

    Answer call(std::uint8_t function, std::span<const std::uint8_t> parm, std::size_t dataLength);

    int requests() const { return requests_; }
    int answered() const { return answered_; }           // requests with return code 0 in time
    int failingInARow() const { return failingInARow_; } // 31 or time-outs since the last answer
    HFILE handle() const { return handle_; }

  private:
    HFILE handle_;
    Clock clock_;
    std::chrono::nanoseconds limit_;
    ReasonWatch* reasons_;
    int requests_ = 0;
    int answered_ = 0;
    int failingInARow_ = 0;
};

} // namespace qpm::probe
