// A server on the loopback that floods its one client with bytes that answer nothing: NOPs, or
// data that is all escaped 0xFF, or Telnet requests to enable an option nobody wants (each of
// which asks for a reply); or one that sends nothing and reads nothing. It never reads during
// the flood. With `negotiate` it first accepts the option and answers the open's flow control
// request, so the flood meets requests; without, it meets the open. `startAfter` holds the
// flood back that long after the open's answer. It serves on a thread of its own, for tests in this
// process and for a quorvel the test starts.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace qpm::serial::rfc2217::testing {

class FloodServer {
  public:
    enum class Flood { kNop, kEscapedData, kNegotiation, kDeaf };

    FloodServer(Flood flood, bool negotiate,
                std::chrono::milliseconds startAfter = std::chrono::milliseconds(0));
    ~FloodServer();
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    // 0 when no listener could be made.
    std::uint16_t port() const { return port_; }

  private:
    void run();
    void pour(int fd);

    Flood flood_;
    bool negotiate_;
    std::chrono::milliseconds startAfter_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace qpm::serial::rfc2217::testing
