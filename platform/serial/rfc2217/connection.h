// The TCP stream to an RFC 2217 server: a non-blocking socket whose every wait is bounded by a
// deadline on the driver's Clock. It knows nothing of Telnet.
#pragma once

#include "serial/rfc2217/clock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qpm::serial::rfc2217 {

class Connection {
  public:
    // Looks host up and connects to it before `deadline`; null when the server cannot be
    // reached in time, and `why` then says why (the resolver's error, the connection's errno,
    // the time waited).
    static std::unique_ptr<Connection> open(const std::string& host, std::uint16_t port,
                                            Clock& clock, Millis deadline, std::string& why);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends every byte before `deadline`; false when the stream failed or the time ran out.
    bool send(std::span<const std::uint8_t> bytes, Millis deadline);

    // Sends what the socket takes now, without waiting: the count sent, or -1 when the stream
    // failed.
    long sendSome(std::span<const std::uint8_t> bytes);

    enum class Received { kBytes, kNothing, kClosed };
    // Reads what has arrived into `buffer`, waiting until `deadline` for the first byte (pass a
    // deadline in the past to only take what is there). `count` is set with kBytes.
    Received receive(std::span<std::uint8_t> buffer, std::size_t& count, Millis deadline);

    // Takes ownership of the connected socket `fd`.
    Connection(int fd, Clock& clock);

  private:
    void acknowledgeNow();

    int fd_;
    Clock& clock_;
};

} // namespace qpm::serial::rfc2217
