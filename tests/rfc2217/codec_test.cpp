// The Telnet and Com Port Control codec on its own: bytes to events, requests to bytes.
#include "serial/rfc2217/comport.h"
#include "serial/rfc2217/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qpm::serial::rfc2217 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using telnet::kIac;
using telnet::kSb;
using telnet::kSe;

// Records the events as text, one token each, so whole streams compare at once.
struct Recorder : telnet::Sink {
    std::string log;
    Bytes data;
    // Data is held back until another event or the end of the stream, so the log does not show how
    // it was cut up. 'a' and 'b' arriving in two onData calls still give one "data:97.98. ". Every
    // other event flushes first, which keeps the log in stream order.
    void flushData() {
        if (!data.empty()) {
            log += "data:";
            for (const auto b : data) {
                log += std::to_string(b) + ".";
            }
            log += " ";
            data.clear();
        }
    }
    void onData(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    void onCommand(std::uint8_t c) override {
        flushData();
        log += "cmd:" + std::to_string(c) + " ";
    }
    void onNegotiation(std::uint8_t verb, std::uint8_t option) override {
        flushData();
        log += "neg:" + std::to_string(verb) + "/" + std::to_string(option) + " ";
    }
    void onSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) override {
        flushData();
        log += "sb:" + std::to_string(option) + ":";
        for (const auto b : body) {
            log += std::to_string(b) + ".";
        }
        log += " ";
    }
    void onViolation(telnet::Violation v) override {
        flushData();
        log += "bad:" + std::to_string(static_cast<int>(v)) + " ";
    }
};

std::string decodeWhole(const Bytes& stream) {
    telnet::Decoder d;
    Recorder r;
    d.feed(stream, r);
    r.flushData();
    return r.log;
}

// A feed for each byte puts a boundary at every possible place, for example between IAC and its
// verb, so the decoder has to carry its state from one call to the next.
std::string decodeBytewise(const Bytes& stream) {
    telnet::Decoder d;
    Recorder r;
    for (const auto b : stream) {
        d.feed(std::span(&b, 1), r);
    }
    r.flushData();
    return r.log;
}

TEST(TelnetDecoder, StreamsDecodeAlikeWholeAndInSingleBytes) {
    struct Case {
        Bytes stream;
        std::string events;
    };
    // The numbers after "bad:" are the Violation values. An unknown command such as 7 costs only
    // its two bytes, and 'q' is data again. An IAC WILL inside a subnegotiation abandons the
    // message but still counts as a negotiation. IAC SE with no subnegotiation open is reported as
    // a plain command.
    const std::vector<Case> cases = {
        {{'a', 'b'}, "data:97.98. "},
        {{'a', kIac, kIac, 'b'}, "data:97.255.98. "},
        {{kIac, telnet::kWill, 44, 'x'}, "neg:251/44 data:120. "},
        {{kIac, telnet::kNop}, "cmd:241 "},
        {{kIac, kSb, 44, 101, 0, 0, kIac, kIac, kIac, kSe}, "sb:44:101.0.0.255. "},
        // 255 as the option itself, escaped.
        {{kIac, kSb, kIac, kIac, 7, kIac, kSe}, "sb:255:7. "},
        {{kIac, kSb, 44, kIac, kSe, 'z'}, "sb:44: data:122. "},
        {{kIac, 0x07, 'q'}, "bad:0 data:113. "},
        {{kIac, kSb, 44, 101, kIac, telnet::kWill, 3}, "bad:1 neg:251/3 "},
        {{kIac, kSb, kIac, kSe}, "bad:3 "},
        {{kIac, kSe}, "cmd:240 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeWhole(c.stream), c.events);
        EXPECT_EQ(decodeBytewise(c.stream), c.events);
    }
}

TEST(TelnetDecoder, OverlongSubnegotiationIsDroppedNotStored) {
    Bytes stream = {kIac, kSb, 44, 101};
    // Four bytes are already in the stream, and ten times the limit follows them as filler.
    stream.resize(stream.size() + 10 * telnet::Decoder::kMaxSubnegotiation, 0x42);
    stream.insert(stream.end(), {kIac, kSe, 'k'});
    // One violation for the whole message, however long it runs. The decoder still looks for IAC
    // SE, so the 'k' after it (107) comes out as data.
    EXPECT_EQ(decodeWhole(stream), "bad:2 data:107. ");

    // Exactly the limit is still a message.
    Bytes fits = {kIac, kSb, 44};
    // The 3 is for IAC, SB and the option, none of which count towards the limit: the body alone
    // is exactly kMaxSubnegotiation bytes.
    fits.resize(3 + telnet::Decoder::kMaxSubnegotiation, 0x01);
    fits.insert(fits.end(), {kIac, kSe});
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(decodeWhole(fits).rfind("sb:44:", 0), 0U);
}

TEST(TelnetDecoder, KnowsWhenAStreamStopsInsideASubnegotiation) {
    telnet::Decoder d;
    Recorder r;
    const Bytes half = {kIac, kSb, 44, 101, 0};
    // The feed ends two bytes into a four-byte rate. The second feed completes it as 0x00002580,
    // which is 9600, and the message is reported once, whole.
    d.feed(half, r);
    EXPECT_TRUE(d.insideSubnegotiation());
    const Bytes rest = {0, 0x25, 0x80, kIac, kSe};
    d.feed(rest, r);
    EXPECT_FALSE(d.insideSubnegotiation());
    EXPECT_EQ(r.log, "sb:44:101.0.0.37.128. ");
}

TEST(TelnetEncoder, EscapesIacInDataAndSubnegotiations) {
    Bytes out;
    telnet::appendData(out, Bytes{1, kIac, 2});
    EXPECT_EQ(out, (Bytes{1, kIac, kIac, 2}));

    out.clear();
    // The value goes out as four bytes, highest first: 00 01 FF 00. It is chosen for its FF, which
    // equals IAC and so must be doubled inside the subnegotiation.
    comport::appendMessage(out, comport::kSetBaudRate, 0x0001FF00);
    EXPECT_EQ(out, (Bytes{kIac, kSb, 44, 1, 0x00, 0x01, kIac, kIac, 0x00, kIac, kSe}));

    out.clear();
    // Suspend carries no value, so the 0 passed here adds no byte to the message.
    comport::appendMessage(out, comport::kFlowControlSuspend, 0);
    EXPECT_EQ(out, (Bytes{kIac, kSb, 44, 8, kIac, kSe}));

    out.clear();
    // 105 is the server's answer to control request 5, as servers add 100 to the code. Its value
    // takes one byte.
    comport::appendMessage(out, 105, comport::control::kDtrOn);
    EXPECT_EQ(out, (Bytes{kIac, kSb, 44, 105, 8, kIac, kSe}));
}

TEST(ComPortMessages, ServerMessagesAreCheckedForCodeAndLength) {
    struct Case {
        Bytes body;
        bool valid;
        // The code after the server's offset of 100 is taken off, so 101 is expected as 1.
        std::uint8_t code;
        // Read highest byte first: 00 01 C2 00 is 115200. A signature's text and a message without
        // a value both give 0.
        std::uint32_t value;
    };
    const std::vector<Case> cases = {
        {{101, 0x00, 0x01, 0xC2, 0x00}, true, 1, 115200},
        {{102, 7}, true, 2, 7},
        {{105, 9}, true, 5, 9},
        {{107, 0xB0}, true, 7, 0xB0},
        {{108}, true, 8, 0},
        {{100, 's', 'e', 'r'}, true, 0, 0},
        {{101, 0x00, 0x25, 0x80}, false, 0, 0}, // three bytes of rate
        {{102}, false, 0, 0},                   // no value
        {{102, 7, 7}, false, 0, 0},
        {{108, 1}, false, 0, 0},
        {{113, 0}, false, 0, 0}, // no such code
        {{2, 8}, false, 0, 0},   // a client's code
        {{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto m = comport::parseServer(c.body);
        ASSERT_EQ(m.has_value(), c.valid) << int{c.body.empty() ? 0 : c.body[0]};
        if (m) {
            EXPECT_EQ(m->code, c.code);
            EXPECT_EQ(m->value, c.value);
        }
    }
}

using State = telnet::Negotiator::State;
using Side = telnet::Negotiator::Side;

TEST(TelnetNegotiator, OffersItsOptionsAndSettlesWithoutLooping) {
    telnet::Negotiator n;
    Bytes out;
    n.start(out);
    // Options 0 and 3 are asked for in both directions, 44 only for our own side.
    EXPECT_EQ(out, (Bytes{kIac, telnet::kWill, 0, kIac, telnet::kWill, 3, kIac, telnet::kWill, 44,
                          kIac, telnet::kDo, 0, kIac, telnet::kDo, 3}));
    // Asked for but not yet agreed; only the peer's DO moves it to kYes.
    EXPECT_EQ(n.state(Side::kUs, 44), State::kWantYes);

    // Agreement to what we asked for needs no answer.
    out.clear();
    n.receive(telnet::kDo, 44, out);
    n.receive(telnet::kWill, 0, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(n.state(Side::kUs, 44), State::kYes);
    EXPECT_EQ(n.state(Side::kThem, 0), State::kYes);

    // A repeated agreement is not answered again; an unwanted offer is refused each time.
    n.receive(telnet::kDo, 44, out);
    EXPECT_TRUE(out.empty());
    // Echo was not among the requests, so the offer is turned down, and its state does not become
    // enabled.
    n.receive(telnet::kWill, telnet::kEcho, out);
    EXPECT_EQ(out, (Bytes{kIac, telnet::kDont, telnet::kEcho}));
    out.clear();
    n.receive(telnet::kDo, 24, out);
    EXPECT_EQ(out, (Bytes{kIac, telnet::kWont, 24}));

    // Withdrawing an enabled option is acknowledged once; a refusal of a request is not.
    out.clear();
    n.receive(telnet::kDont, 44, out);
    EXPECT_EQ(out, (Bytes{kIac, telnet::kWont, 44}));
    out.clear();
    // Option 44 is already off, so a second DONT changes nothing and gets no reply. WONT 3 is the
    // peer's answer to our DO 3, and replying to an answer could go on for ever.
    n.receive(telnet::kDont, 44, out);
    n.receive(telnet::kWont, 3, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(n.state(Side::kThem, 3), State::kNo);
}

} // namespace
} // namespace qpm::serial::rfc2217
