/*
 * Wraps an honest port so that one chosen fault replaces or alters its answers. Opening the device
 * opens the honest one and, on success, puts the wrapper around its port; the wrappers share the
 * device's request counter, call log and clock, so numbering runs on across opens. Each request is
 * numbered and logged, then checked against the faults that go by number, then against those that
 * go by function. What no fault touches reaches the honest port.
 */
#include "lying_port.h"

#include "serial/packets.h"

#include <csignal>
#include <vector>

namespace qvtest {

namespace {

using namespace qpm::serial;

class LyingPort final : public Port {
  public:
    // dies_ is settled at open from the shared count, so requests_ must be declared before it.
    // With after = 5, a session opened at count 5 fails on its first request; that raises the
    // count to 6, and the next session works.
    LyingPort(std::unique_ptr<Port> honest, Fault fault, std::shared_ptr<TestClock> clock,
              std::shared_ptr<int> requests, std::shared_ptr<CallLog> calls)
        : honest_(std::move(honest)), fault_(fault), clock_(std::move(clock)),
          requests_(std::move(requests)), calls_(std::move(calls)),
          dies_(*requests_ <= fault_.after) {}

    Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                 std::span<std::uint8_t> data) override {
        const int number = (*requests_)++;
        calls_->push_back(function);
        using Kind = Fault::Kind;
        if (fault_.kind == Kind::kFailsFrom && number >= fault_.after) {
            return {kDeviceFailure, "the line is dead"};
        }
        if (fault_.kind == Kind::kSessionDies && dies_ && number >= fault_.after) {
            return kDeviceFailure;
        }
        if (fault_.kind == Kind::kSignals && number == fault_.after) {
            // There is no return here: if the signal's handler returns, the request is still
            // carried out.
            std::raise(SIGTERM);
        }
        if (function != fault_.function) {
            return honest_->ioctl(function, parm, data);
        }
        switch (fault_.kind) {
        case Kind::kIgnores:
            return kOk;
        case Kind::kSetsAnother: {
            std::vector<std::uint8_t> other(BitRate::kSize);
            encode(BitRate{2400}, other);
            return honest_->ioctl(function, other, data);
        }
        case Kind::kRefusesButChanges:
            (void)honest_->ioctl(function, parm, data);
            return kInvalidParameter;
        case Kind::kRefuses:
            return kInvalidParameter;
        case Kind::kNotThere:
            return kBadCommand;
        case Kind::kSticks:
            // The old count is tested: the first call sees 0 and goes through, the second sees 1
            // and only claims success. Each opened port has its own count.
            if ((*sticking_)++ > 0) {
                return kOk;
            }
            return honest_->ioctl(function, parm, data);
        case Kind::kHangs:
            // Only the test's clock moves, so no real time is spent waiting.
            clock_->now += std::chrono::seconds(10);
            return honest_->ioctl(function, parm, data);
        case Kind::kCouples: {
            // The line settings are read back after the request, so that writing them again with
            // even parity keeps what it just set. The caller sees the request's own return code.
            const std::uint32_t rc = honest_->ioctl(function, parm, data);
            std::vector<std::uint8_t> line(LineControl::kSize);
            (void)honest_->ioctl(fn::kGetLineCtrl, {}, line);
            line[1] = parity::kEven;
            (void)honest_->ioctl(fn::kSetLineCtrl, line, {});
            return rc;
        }
        default:
            return honest_->ioctl(function, parm, data);
        }
    }

    Result close() override { return honest_->close(); }

  private:
    std::unique_ptr<Port> honest_;
    Fault fault_;
    std::shared_ptr<TestClock> clock_;
    std::shared_ptr<int> requests_;
    std::shared_ptr<CallLog> calls_;
    bool dies_; // a session opened before the request it dies at
    std::shared_ptr<int> sticking_ = std::make_shared<int>(0);
};

} // namespace

OpenResult LyingDevice::open() {
    OpenResult opened = honest_->open();
    // A failed open is handed on as it is, with no wrapper and no request counted.
    if (opened.rc == kOk) {
        opened.port =
            std::make_unique<LyingPort>(std::move(opened.port), fault_, clock_, requests_, calls_);
    }
    return opened;
}

} // namespace qvtest
