// The simulated ports: a bench of up to four ports wired by null-modem cables or loopback plugs.
//
// Each port keeps its state for the life of the bench (the process), across opens and closes.
#pragma once

#include "serial/port.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qpm::serial::sim {

struct FailRule {
    std::uint8_t function = 0;         // every call of this function fails ...
    std::uint32_t rc = kDeviceFailure; // ... with this return code, and fills no packet
};

struct Options {
    enum class Wiring { kUnplugged, kPeer, kLoop };
    Wiring wiring = Wiring::kUnplugged;
    int peer = 0; // 1..4 with kPeer: the COM number at the other end of the cable
    std::vector<FailRule> fails;
};

class Bench {
  public:
    Bench();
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
