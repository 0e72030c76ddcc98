// The simulated ports: a bench of up to four ports wired by null-modem cables or loopback plugs.
//
// Each port keeps its state for the life of the bench (the process), across opens and closes.
#pragma once

#include "serial/port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace qpm::serial::sim {

// Calls of a function are counted per port from the bench's start: the 1st, 3rd, 5th... are odd.
// A request issued twice by the device request convention thus meets @odd first and @even second.
struct FailRule {
    enum class Calls { kEvery, kOdd, kEven };
    std::uint8_t function = 0;         // the calls of this function ...
    std::uint32_t rc = kDeviceFailure; // ... fail with this return code, and fill no packet:
    Calls calls = Calls::kEvery;       // all of them, or only the odd or the even ones

    bool failsCall(std::uint64_t call) const {
        return calls == Calls::kEvery || (call % 2 == 1) == (calls == Calls::kOdd);
    }
};

// How a port URI's fail= writes the calls a rule fails: "", "@odd" or "@even".
constexpr std::string_view callsSuffix(FailRule::Calls calls) {
    return calls == FailRule::Calls::kOdd ? "@odd" : calls == FailRule::Calls::kEven ? "@even" : "";
}

struct Options {
    enum class Wiring { kUnplugged, kPeer, kLoop };
    Wiring wiring = Wiring::kUnplugged;
    int peer = 0; // 1..4 with kPeer: the COM number at the other end of the cable
    std::vector<FailRule> fails;
    // The port keeps time like a UART: each character takes its bit time on the line, and the
    // far end samples it at its own. Without it, bytes move at once.
    bool timed = false;
};

// The bench's clock in nanoseconds; a test gives its own and moves it on by hand.
using BenchClock = std::function<std::int64_t()>;

class Bench {
  public:
    Bench();
    explicit Bench(BenchClock clock);
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // The device for COMn (n = 1..4). The bench must outlive the device. Wiring two ports as
    // each other's peers connects them; a peer that is not (yet) a simulated port of this bench
    // leaves the cable unplugged until it is added.
    std::unique_ptr<Device> makeDevice(int n, const Options& options);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace qpm::serial::sim
