// An RFC 2217 server inside the test process, for the driver's tests and its contract run.
//
// It is also the driver's clock, which makes it deterministic on one thread: whenever the
// driver waits, the server first serves what the driver sent (over a real loopback TCP
// connection), then the wait ends at once, with the server's answer or, when the server has
// nothing to say, with the time run out on its own clock. A time-out therefore costs no time.
#pragma once

#include "serial/rfc2217/clock.h"
#include "serial/rfc2217/comport.h"
#include "serial/rfc2217/telnet.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace qpm::serial::rfc2217::testing {

using Bytes = std::vector<std::uint8_t>;

class FakeServer final : public Clock, private telnet::Sink {
  public:
    // What the server does wrong, from the next request of the option on.
    enum class Fault {
        kNone,
        kSilent,         // answers nothing at all, not even the negotiation
        kMute,           // negotiates, then answers no request of the option
        kCloseMidAnswer, // starts an answer and closes in the middle of it
        kGarbage,        // answers with a byte that is no Telnet command
        kWrongSetting,   // answers every request as if it were about the data size
        kWrongOnce,      // answers the next request as if it were about the data size, then
                         // goes on normally
        kBadLength,      // answers the bit rate in three bytes
        kOverlong,       // answers with a subnegotiation that never ends in time
        kRefuseComPort,  // refuses the option itself
    };

    FakeServer();
    ~FakeServer() override;
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    std::uint16_t port() const { return port_; }

    Millis now() override { return now_; }
    short wait(int fd, short events, Millis limit) override;

    // Sends to the client now: data (escaped) or a notification.
    void sendData(const Bytes& bytes);
    void notifyModemState(std::uint8_t state);
    void notifyLineState(std::uint8_t state);
    // Takes in what the client sent, answering as it goes.
    void serve();

    Fault fault = Fault::kNone;
    // Values it keeps instead of setting them, answering what it has.
    std::set<std::uint32_t> refusedRates;
    std::set<std::uint32_t> refusedParities;
    std::set<std::uint32_t> refusedControls;
    std::set<std::uint32_t> refusedDataSizes;
    // SET-CONTROL values it never answers (pyserial's server leaves 13 to 19 so).
    std::set<std::uint32_t> silentControls;
    // Once it has changed the parity it keeps that parity, answering it.
    bool keepsParity = false;
    // The answer to the next request comes this late, and everything after it behind it, as a
    // server that answers in order does.
    Millis lateBy{0};
    // Every answer comes this long after its request, on the server's clock: a link's round
    // trip.
    Millis latency{0};
    // Sends every answer twice: the copy right behind the answer, the last copy only when the
    // next request comes, so that it lands among the next request's answers.
    bool repeatsAnswers = false;
    // Answers FLOWCONTROL-SUSPEND and -RESUME with its flow control setting, as ser2net does.
    bool answersSuspendWithFlow = false;
    // Reports RTS on as CTS, DTR as DSR and DCD, notifying every change.
    bool loopback = false;

    // The emulated port, in the option's values.
    std::uint32_t rate = 9600;
    std::uint32_t dataSize = 8;
    std::uint32_t parity = comport::parity::kNone;
    std::uint32_t stopSize = comport::stop_size::kOne;
    std::uint32_t flow = comport::control::kFlowNone;
    std::uint32_t inboundFlow = comport::control::kInboundNone;
    bool dtr = true;
    bool rts = true;
    bool breakOn = false;

    // What the clients sent, in order: requests of the option, and data.
    std::vector<comport::ServerMessage> requests;
    // The waits of the client that followed something it sent: its round trips.
    std::size_t roundTrips() const { return roundTrips_; }
    Bytes data;
    int connections = 0;

  private:
    void onData(std::span<const std::uint8_t> bytes) override;
    void onCommand(std::uint8_t) override {}
    void onNegotiation(std::uint8_t verb, std::uint8_t option) override;
    void onSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) override;
    void onViolation(telnet::Violation) override {}

    void answer(const comport::ServerMessage& request);
    std::uint32_t control(std::uint32_t value);
    std::uint8_t lines() const;
    void reply(std::uint8_t code, std::uint32_t value);
    void write(const Bytes& bytes);
    void dropClient();
    void release();

    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
    Millis now_{1000000};
    bool wrote_ = false;
    bool heard_ = false;
    std::size_t roundTrips_ = 0;
    bool parityChanged_ = false;
    Bytes held_;
    Bytes copy_;
    std::optional<Millis> releaseAt_;
    telnet::Decoder decoder_;
};

} // namespace qpm::serial::rfc2217::testing
