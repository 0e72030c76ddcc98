// A server on the loopback that floods its one client with bytes that answer nothing: NOPs, or
// data that is all escaped 0xFF; or one that sends nothing and reads nothing. With `negotiate`
// it first accepts the option and answers the open's flow control request, so the flood meets
// requests; without, it meets the open. It serves on a thread of its own, for tests in this
// process and for a quorvel the test starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace qpm::serial::rfc2217::testing {

class FloodServer {
  public:
    enum class Flood { kNop, kEscapedData, kDeaf }; // kDeaf: sends nothing, reads nothing

    FloodServer(Flood flood, bool negotiate);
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
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace qpm::serial::rfc2217::testing
