// One connection to an RFC 2217 server, from the Telnet negotiation to the close: requests that
// wait a bounded time for their answer, and the server's notifications and data kept as they
// arrive. Any failure of the server (silence, a close, a broken stream, an answer for another
// setting) ends the session for good; the next open makes a new one.
#pragma once

#include "serial/rfc2217/clock.h"
#include "serial/rfc2217/comport.h"
#include "serial/rfc2217/connection.h"
#include "serial/rfc2217/telnet.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qpm::serial::rfc2217 {

class Session final : private telnet::Sink {
  public:
    static constexpr std::size_t kQueueSize = 1024;

    // Connects, negotiates the options and sets the notification masks; null when the server
    // cannot be reached or does not speak the Com Port Control Option in time.
    static std::unique_ptr<Session> open(const std::string& host, std::uint16_t port, Clock& clock,
                                         Timing timing);
    Session(std::unique_ptr<Connection> connection, Clock& clock, Timing timing);

    bool alive() const { return connection_ != nullptr; }

    enum class Outcome { kAnswered, kFailed };
    // Sends `code` with `value` and waits for the server's answer to that code; `answer` gets
    // the answered value. For SET-CONTROL an answer about another group of values (flow, break,
    // DTR, RTS) is not this request's. With `tolerant`, answers for other codes are passed over
    // instead of ending the session: a fence after messages some servers answer and others do
    // not.
    Outcome exchange(std::uint8_t code, std::uint32_t value, std::uint32_t& answer,
                     bool tolerant = false);
    // Sends a message that has no answer.
    bool post(std::uint8_t code, std::uint32_t value);
    // Sends data bytes in the stream.
    bool sendData(std::span<const std::uint8_t> bytes);
    // Takes in what the server has sent so far, without waiting.
    void pump();

    // What the notifications and the data stream have told.
    std::uint8_t modemLines() const { return modem_ & comport::modem_state::kLines; }
    std::uint16_t errors() const { return errors_; }
    std::uint16_t takeErrors();
    std::uint16_t takeEvents();
    void addEvents(std::uint16_t events) { events_ |= events; }
    std::size_t queued() const { return queue_.size(); }
    bool suspendedByServer() const { return suspended_; }

  private:
    void onData(std::span<const std::uint8_t> bytes) override;
    void onCommand(std::uint8_t command) override;
    void onNegotiation(std::uint8_t verb, std::uint8_t option) override;
    void onSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) override;
    void onViolation(telnet::Violation what) override;

    void notifyLineState(std::uint8_t state);
    void notifyModemState(std::uint8_t state);
    bool negotiated() const;
    // Reads once, waiting until `deadline`; false when the stream ended or the time ran out.
    bool readOnce(Millis deadline);
    bool flushReplies();
    void end();

    std::unique_ptr<Connection> connection_;
    Clock& clock_;
    Timing timing_;
    telnet::Decoder decoder_;
    telnet::Negotiator negotiator_;
    std::vector<std::uint8_t> replies_;
    bool broken_ = false;

    struct Awaited {
        std::uint8_t code = 0;
        std::uint32_t value = 0;
        bool tolerant = false;
        std::optional<std::uint32_t> answer;
        bool wrong = false;
    };
    std::optional<Awaited> awaited_;

    std::vector<std::uint8_t> queue_;
    std::optional<std::uint8_t> modemSeen_;
    std::uint8_t modem_ = 0;
    std::uint16_t errors_ = 0;
    std::uint16_t events_ = 0;
    bool suspended_ = false;
};

} // namespace qpm::serial::rfc2217
