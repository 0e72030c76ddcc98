// The Telnet layer of a Com Port Control connection, without a socket: bytes in, events out;
// requests in, bytes out. Both ends of a connection use it (the driver, and the test servers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qpm::serial::rfc2217::telnet {

// Commands (the byte after IAC).
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kNop = 241;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kIac = 255;
// The lowest byte that may follow IAC: everything below is undefined.
constexpr std::uint8_t kFirstCommand = kSe;

// Options.
constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;
constexpr std::uint8_t kComPort = 44;

enum class Violation {
    kUndefinedCommand,       // IAC followed by a byte that is no command
    kBrokenSubnegotiation,   // IAC followed by neither IAC nor SE inside a subnegotiation
    kOverlongSubnegotiation, // more than Decoder::kMaxSubnegotiation bytes
    kEmptySubnegotiation,    // IAC SB IAC SE: no option at all
};

class Sink {
  public:
    virtual ~Sink() = default;
    // A run of data bytes, already unescaped; valid only during the call.
    virtual void onData(std::span<const std::uint8_t> bytes) = 0;
    // IAC and a command other than SB, SE, the four verbs and IAC itself (NOP, GA, ...).
    virtual void onCommand(std::uint8_t command) = 0;
    virtual void onNegotiation(std::uint8_t verb, std::uint8_t option) = 0;
    // A complete subnegotiation: its option and its unescaped body.
    virtual void onSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) = 0;
    virtual void onViolation(Violation what) = 0;
};

// Splits a byte stream into data and Telnet events. A stream may be fed in pieces of any size;
// a subnegotiation longer than kMaxSubnegotiation is reported and dropped, never stored.
class Decoder {
  public:
    static constexpr std::size_t kMaxSubnegotiation = 64;

    void feed(std::span<const std::uint8_t> bytes, Sink& sink);
    // True between IAC SB and its IAC SE: the stream ending here cuts a message in half.
    bool insideSubnegotiation() const;

  private:
    enum class State {
        kData,
        kAfterIac,
        kVerb,
        kOption,
        kOptionIac,
        kBody,
        kBodyIac,
        kDrop,
        kDropIac
    };
    void command(std::uint8_t byte, Sink& sink);
    void begin(std::uint8_t option);
    void append(std::uint8_t byte);

    State state_ = State::kData;
    std::uint8_t verb_ = 0;
    std::uint8_t option_ = 0;
    std::size_t length_ = 0;
    std::array<std::uint8_t, kMaxSubnegotiation> body_{};
};

// Data bytes for the stream, every IAC doubled.
void appendData(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes);
void appendNegotiation(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option);
// IAC SB option body IAC SE, the body escaped.
void appendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option,
                          std::span<const std::uint8_t> body);

// Option negotiation for the options a Com Port Control client needs: it offers BINARY,
// SUPPRESS-GO-AHEAD and COM-PORT-OPTION for its own side, asks the server for BINARY and
// SUPPRESS-GO-AHEAD, and refuses every other option. Answers only when a state changes, so two
// ends can never loop.
class Negotiator {
  public:
    enum class Side { kUs, kThem };
    enum class State : std::uint8_t { kNo, kYes, kWantYes };

    // The requests that open a connection.
    void start(std::vector<std::uint8_t>& out);
    // A verb from the peer; the answer, if any, is appended to `out`.
    void receive(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& out);

    State state(Side side, std::uint8_t option) const;

  private:
    std::array<State, 256> us_{};
    std::array<State, 256> them_{};
};

} // namespace qpm::serial::rfc2217::telnet
