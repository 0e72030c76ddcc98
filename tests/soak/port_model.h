// A simple model of the simulated ports: what their settings and control signals must be after
// the requests that reached them, written from the rules of the port map (power-on state, values
// a port refuses with 87, control modes on open and close, the cables). It knows nothing of the
// data path (bytes, queues, error and event words), so the answers that depend on it are not
// predicted.
#pragma once

#include "serial/sim/sim.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace soak {

struct PortState {
    std::uint16_t rate = 9600;
    std::uint8_t fraction = 0;
    std::array<std::uint8_t, 3> line{8, 0, 0}; // data bits, parity, stop bits
    bool breakOn = false;
    std::array<std::uint8_t, 12> dcb{0x70, 0x17, 0x70, 0x17, 0x01, 0x40, 0xD2, 0, 0, 0x11, 0x13, 0};
    std::array<std::uint8_t, 8> enhanced{}; // as set, without the bits the port reports
    int sessions = 0;
    bool dtr = false;
    bool rts = false;
};

class PortModel {
  public:
    // The wiring and failure rules of COM1..COM4 (null: no device).
    explicit PortModel(const std::array<std::optional<qpm::serial::sim::Options>, 4>& ports);

    void opened(int n);
    void closed(int n);

    // Checks one request that reached COMn against the model and moves the model on; answers
    // what was wrong, or nothing. `parm` is the parameter packet as sent, `data` the data packet
    // after the call.
    std::optional<std::string> request(int n, std::uint8_t function,
                                       std::span<const std::uint8_t> parm,
                                       std::span<const std::uint8_t> data, std::uint32_t rc);

    // What the side-effect-free queries must answer on COMn now: function, data length, answer.
    struct Expected {
        std::uint8_t function;
        std::vector<std::uint8_t> answer;
    };
    std::vector<Expected> expectedQueries(int n) const;

    const PortState& state(int n) const { return ports_[static_cast<std::size_t>(n - 1)]; }

  private:
    PortState& port(int n) { return ports_[static_cast<std::size_t>(n - 1)]; }
    const PortState* farEnd(int n) const;
    std::optional<std::uint32_t> injected(int n, std::uint8_t function) const;
    void applyControlModes(PortState& p);
    std::uint32_t predict(int n, std::uint8_t function, std::span<const std::uint8_t> parm);
    std::optional<std::vector<std::uint8_t>> answer(int n, std::uint8_t function) const;

    std::array<std::optional<qpm::serial::sim::Options>, 4> options_;
    std::array<PortState, 4> ports_;
};

} // namespace soak
