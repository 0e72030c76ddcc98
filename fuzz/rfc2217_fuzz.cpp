// libFuzzer target for the RFC 2217 driver's protocol parser: whatever a server sends, the
// Telnet decoder, the option negotiation and the Com Port Control message checks must neither
// crash nor store more than their bounds.
#include "serial/rfc2217/comport.h"
#include "serial/rfc2217/telnet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace {

using namespace qpm::serial::rfc2217;

// Reads back one message the encoder built.
struct Echo final : telnet::Sink {
    void onData(std::span<const std::uint8_t>) override { std::abort(); }
    void onCommand(std::uint8_t) override { std::abort(); }
    void onNegotiation(std::uint8_t, std::uint8_t) override { std::abort(); }
    void onSubnegotiation(std::uint8_t, std::span<const std::uint8_t> body) override {
        message = comport::parseServer(body);
    }
    void onViolation(telnet::Violation) override { std::abort(); }
    std::optional<comport::ServerMessage> message;
};

class Checker final : public telnet::Sink {
  public:
    void onData(std::span<const std::uint8_t> bytes) override { data += bytes.size(); }
    void onCommand(std::uint8_t) override {}
    void onNegotiation(std::uint8_t verb, std::uint8_t option) override {
        replies.clear();
        negotiator.receive(verb, option, replies);
        // One verb is answered with at most one verb.
        if (replies.size() > 3) {
            std::abort();
        }
    }
    void onSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) override {
        if (body.size() > telnet::Decoder::kMaxSubnegotiation) {
            std::abort();
        }
        if (option == telnet::kComPort) {
            if (const auto m = comport::parseServer(body)) {
                // What parses comes back out of the encoder as the same message.
                std::vector<std::uint8_t> again;
                comport::appendMessage(
                    again, static_cast<std::uint8_t>(m->code + comport::kServerOffset), m->value);
                Echo echo;
                telnet::Decoder decoder;
                decoder.feed(again, echo);
                if (!echo.message || echo.message->code != m->code ||
                    echo.message->value != m->value) {
                    std::abort();
                }
            }
        }
    }
    void onViolation(telnet::Violation) override {}

    telnet::Negotiator negotiator;
    std::vector<std::uint8_t> replies;
    std::size_t data = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Checker checker;
    std::vector<std::uint8_t> start;
    checker.negotiator.start(start);
    telnet::Decoder decoder;
    // Fed in two pieces, split where the first byte says, so states that span reads are hit.
    const std::span<const std::uint8_t> all(bytes, size);
    const std::size_t cut = size > 0 ? bytes[0] % (size + 1) : 0;
    decoder.feed(all.first(cut), checker);
    decoder.feed(all.subspan(cut), checker);
    if (checker.data > size) {
        std::abort();
    }
    return 0;
}
