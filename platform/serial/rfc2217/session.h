// One connection to an RFC 2217 server, from the Telnet negotiation to the close: requests that
// wait a bounded time for their answers, and the server's notifications and data kept as they
// arrive.
//
// A server that breaks the connection (closes it, breaks the Telnet stream, sends a message the
// option does not have) ends the session for good; the next open makes a new one. A server that
// only fails one request (no answer in time, an answer about another setting) fails that
// request, and the session goes on behind a fence: answers carry no request number, so before
// the next request the session asks a question the late answer cannot be mistaken for and drops
// every answer that arrives before the server's reply to it.
//
// Each request waits for its answers as long as the link's measured round trip needs
// (answer_time.h); the open's own exchange is the first measurement. A server that sends an
// answer twice is told by the count: an answer beyond the requests sent of its kind that repeats
// the answer before it is a copy; from then on the copy right behind each answer is dropped, as
// the fence drops late ones.
#pragma once

#include "serial/rfc2217/answer_time.h"
#include "serial/rfc2217/clock.h"
#include "serial/rfc2217/comport.h"
#include "serial/rfc2217/connection.h"
#include "serial/rfc2217/telnet.h"

#include <algorithm>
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
    // Bytes of 44h that the socket could not take at once and that wait to go ahead of the
    // next message.
    static constexpr std::size_t kOutboxSize = 1024;
    // Telnet replies the server has not taken yet. A server that keeps asking and reads none of
    // the replies breaks the stream once they pass this.
    static constexpr std::size_t kRepliesMost = 1024;

    // Connects, negotiates the options and sets the notification masks, all within the connect
    // time; null when the server cannot be reached or does not speak the Com Port Control
    // Option in time, and `why` then says why.
    static std::unique_ptr<Session> open(const std::string& host, std::uint16_t port, Clock& clock,
                                         Timing timing, std::string& why);
    Session(std::unique_ptr<Connection> connection, Clock& clock, Timing timing);

    bool alive() const { return connection_ != nullptr; }
    // Why the session is over ("the server closed the connection"); empty while it is alive.
    const std::string& endedBecause() const { return ended_; }
    // Why the last exchange failed ("no answer in 1000 ms").
    const std::string& failure() const { return failure_; }

    // One message of the option and, once it has come, the server's answer to it.
    struct Request {
        std::uint8_t code = 0;
        std::uint32_t value = 0;
        std::optional<std::uint32_t> answer{};
    };
    enum class Outcome { kAnswered, kFailed };
    // Sends every request of `batch` at once and then collects the answers, all within one
    // answer time: a call that changes several settings costs one round trip. Answers are
    // matched in order per code; for SET-CONTROL an answer about another group of values
    // (flow, break, DTR, RTS) is not a request's answer. With `tolerant`, answers for codes
    // the batch does not hold are passed over instead of failing it: a fence after messages
    // some servers answer and others do not.
    Outcome exchange(std::span<Request> batch, bool tolerant = false);
    // The same for one request; `answer` gets the answered value.
    Outcome exchange(std::uint8_t code, std::uint32_t value, std::uint32_t& answer,
                     bool tolerant = false);
    // Queues a message that has no answer; it goes out with the next request (or the next
    // pump), in the same write.
    bool post(std::uint8_t code, std::uint32_t value);
    // Sends data bytes in the stream without ever waiting: what the socket cannot take now goes
    // ahead of the next message. False when the stream failed or the outbox is full.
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
    // Moves up to into.size() received data bytes out of the receive queue; how many.
    std::size_t takeData(std::span<std::uint8_t> into);
    // How many more stream bytes (data with its IACs doubled) the outbox takes now.
    std::size_t outboxRoom() const { return kOutboxSize - std::min(kOutboxSize, outbox_.size()); }
    std::size_t unsent() const { return outbox_.size(); }
    bool suspendedByServer() const { return suspended_; }
    // The flow control the server answered the open's "no flow control" with: the option's
    // SET-CONTROL 1, 2 or 3 (a server may keep hardware or XON/XOFF flow control).
    std::uint8_t flowAtOpen() const { return flowAtOpen_; }
    // How long the next request waits for its answers.
    Millis answerLimit() const { return answerTime_.limit(); }
    // Whether the server has been seen sending its answers twice.
    bool repeatsAnswers() const { return repeats_; }

  private:
    void onData(std::span<const std::uint8_t> bytes) override;
    void onCommand(std::uint8_t command) override;
    void onNegotiation(std::uint8_t verb, std::uint8_t option) override;
    void onSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) override;
    void onViolation(telnet::Violation what) override;

    // Takes in what the server has sent so far, without waiting and without sending.
    void takeIn();
    Outcome exchangeBefore(std::span<Request> batch, bool tolerant, Millis deadline);
    Outcome fail(std::string why);
    void takeAnswer(const comport::ServerMessage& message);
    // Appends a message that the server answers, and counts it.
    void ask(std::vector<std::uint8_t>& into, std::uint8_t code, std::uint32_t value);
    // Whether an answer is a copy of the one before it (see the top of this file); counts it
    // otherwise.
    bool copyOfLastAnswer(const comport::ServerMessage& message);
    void notifyLineState(std::uint8_t state);
    void notifyModemState(std::uint8_t state);
    bool negotiated() const;

    enum class Read { kBytes, kTimeUp, kEnded };
    // Reads once, waiting until `deadline` but never past it: a server that sends without
    // pause cannot hold a wait beyond its bound.
    Read readOnce(Millis deadline);
    // Reads once, waiting until `deadline` for the first byte; a deadline in the past takes only
    // what is there.
    Read take(Millis deadline);
    bool send(std::vector<std::uint8_t>& bytes, Millis deadline);
    // Sends the Telnet replies without waiting: what the socket cannot take now goes ahead of
    // the next write, so no reply holds a wait past its deadline. False when the stream failed.
    bool flushReplies();
    // After a failed request on a sound connection: the question that fences off its late
    // answers, about none of the lost requests' settings nor that of a wrong answer. False when
    // no fence can be put up (the session is then over).
    bool raiseFence(std::span<const Request> lost, std::optional<std::uint8_t> wrongCode);
    bool awaitFence(Millis deadline);
    // Ends the session for good; `why` stays its reason.
    void end(const std::string& why);

    std::unique_ptr<Connection> connection_;
    Clock& clock_;
    telnet::Decoder decoder_;
    telnet::Negotiator negotiator_;
    std::vector<std::uint8_t> replies_;
    std::vector<std::uint8_t> outbox_;
    bool broken_ = false;
    std::string breaking_; // what broke the stream, when a read answers kEnded
    std::string ended_;
    std::string failure_;

    struct Awaited {
        std::span<Request> batch;
        bool tolerant = false;
        bool wrong = false;
        std::uint8_t wrongCode = 0; // the code of the wrong answer
    };
    std::optional<Awaited> awaited_;
    // The code whose answer ends the fence; every answer before it is dropped.
    std::optional<std::uint8_t> fence_;

    AnswerTime answerTime_;
    // Requests sent and answers taken, per kind: each code, SET-CONTROL per group of values.
    static constexpr std::size_t kKinds = comport::kLastCode + 5;
    std::array<std::uint64_t, kKinds> asked_{};
    std::array<std::uint64_t, kKinds> answersTaken_{};
    std::optional<comport::ServerMessage> lastAnswer_;
    bool copyDue_ = false; // the last message was a counted answer
    bool repeats_ = false;
    std::uint8_t flowAtOpen_ = comport::control::kFlowNone;

    std::vector<std::uint8_t> queue_;
    std::optional<std::uint8_t> modemSeen_;
    std::uint8_t modem_ = 0;
    std::uint16_t errors_ = 0;
    std::uint16_t events_ = 0;
    bool suspended_ = false;
};

} // namespace qpm::serial::rfc2217
