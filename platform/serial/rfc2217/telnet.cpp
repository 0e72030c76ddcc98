/*
 * Turns received Telnet bytes into data runs and events for a sink, and builds the escaped
 * sequences to send. The decoder keeps its state, verb, option and partly collected body between
 * calls, so a message cut at any byte resumes with the next feed. The append functions write the
 * format that the decoder reads. The negotiator is separate: it takes the verbs and options that
 * onNegotiation reports and appends its answers to a buffer, and start must run before the first
 * receive so that replies to its requests count as confirmations.
 */
#include "serial/rfc2217/telnet.h"

#include <algorithm>

namespace qpm::serial::rfc2217::telnet {

namespace {
// Backs the span passed for an escaped IAC, which can arrive split over two feeds and so is
// reported as a run of its own.
constexpr std::array<std::uint8_t, 1> kIacByte{kIac};
} // namespace

void Decoder::feed(std::span<const std::uint8_t> bytes, Sink& sink) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (state_ == State::kData) {
            // Data is the common case: hand on whole runs up to the next IAC.
            const auto rest = bytes.subspan(i);
            const auto iac = std::find(rest.begin(), rest.end(), kIac);
            const auto run = static_cast<std::size_t>(iac - rest.begin());
            if (run > 0) {
                sink.onData(rest.first(run));
            }
            i += run;
            if (iac != rest.end()) {
                state_ = State::kAfterIac;
                ++i;
            }
            continue;
        }
        const std::uint8_t byte = bytes[i++];
        switch (state_) {
        case State::kData:
            break;
        case State::kAfterIac:
            command(byte, sink);
            break;
        case State::kVerb:
            state_ = State::kData;
            sink.onNegotiation(verb_, byte);
            break;
        case State::kOption:
            if (byte == kIac) {
                state_ = State::kOptionIac;
            } else {
                begin(byte);
            }
            break;
        case State::kOptionIac:
            if (byte == kSe) {
                state_ = State::kData;
                sink.onViolation(Violation::kEmptySubnegotiation);
            } else if (byte == kIac) {
                // The option itself may be 255, which arrives doubled like any other IAC.
                begin(kIac);
            } else {
                sink.onViolation(Violation::kBrokenSubnegotiation);
                // The byte still gets its meaning as a command, so IAC SB here starts a new
                // subnegotiation. A byte below 240 gives a second violation, kUndefinedCommand,
                // right after this one.
                command(byte, sink);
            }
            break;
        case State::kBody:
            if (byte == kIac) {
                state_ = State::kBodyIac;
            } else {
                append(byte);
            }
            break;
        case State::kBodyIac:
            if (byte == kSe) {
                state_ = State::kData;
                // The span points into body_, which the next subnegotiation overwrites, so a sink
                // that needs the body later must copy it.
                sink.onSubnegotiation(option_, std::span(body_).first(length_));
            } else if (byte == kIac) {
                // Set before append, which may itself move the state on to kDrop when the body is
                // full.
                state_ = State::kBody;
                append(kIac);
            } else {
                // The subnegotiation cannot be trusted; what follows IAC is read as a command.
                sink.onViolation(Violation::kBrokenSubnegotiation);
                command(byte, sink);
            }
            break;
        case State::kDrop:
            if (byte == kIac) {
                state_ = State::kDropIac;
            }
            break;
        case State::kDropIac:
            if (byte == kSe) {
                state_ = State::kData;
                sink.onViolation(Violation::kOverlongSubnegotiation);
            } else {
                // Whatever follows IAC is swallowed here, including a second IAC. So in IAC IAC SE
                // the SE is a discarded body byte, and the subnegotiation stays open until a real
                // IAC SE.
                state_ = State::kDrop;
            }
            break;
        }
    }
}

void Decoder::begin(std::uint8_t option) {
    option_ = option;
    length_ = 0;
    state_ = State::kBody;
}

void Decoder::append(std::uint8_t byte) {
    if (length_ < body_.size()) {
        body_[length_++] = byte;
    } else {
        // 64 bytes fit; the 65th is lost and starts the drop. The violation is reported only when
        // IAC SE arrives, and onSubnegotiation is not called for this one.
        state_ = State::kDrop;
    }
}

void Decoder::command(std::uint8_t byte, Sink& sink) {
    state_ = State::kData;
    switch (byte) {
    case kIac:
        sink.onData(kIacByte);
        break;
    case kSb:
        state_ = State::kOption;
        break;
    case kWill:
    case kWont:
    case kDo:
    case kDont:
        verb_ = byte;
        state_ = State::kVerb;
        break;
    default:
        if (byte < kFirstCommand) {
            sink.onViolation(Violation::kUndefinedCommand);
        } else {
            sink.onCommand(byte); // SE without SB lands here too: harmless
        }
        break;
    }
}

// A dropped subnegotiation still counts as open. A stream that stops after a lone IAC in data, or
// between a verb and its option, does not.
bool Decoder::insideSubnegotiation() const {
    switch (state_) {
    case State::kOption:
    case State::kOptionIac:
    case State::kBody:
    case State::kBodyIac:
    case State::kDrop:
    case State::kDropIac:
        return true;
    default:
        return false;
    }
}

void appendData(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        out.push_back(b);
        if (b == kIac) {
            out.push_back(kIac);
        }
    }
}

void appendNegotiation(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option) {
    out.insert(out.end(), {kIac, verb, option});
}

void appendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option,
                          std::span<const std::uint8_t> body) {
    out.insert(out.end(), {kIac, kSb});
    const std::array<std::uint8_t, 1> opt{option};
    appendData(out, opt);
    appendData(out, body);
    out.insert(out.end(), {kIac, kSe});
}

namespace {

bool wantedForUs(std::uint8_t option) {
    return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

// COM-PORT-OPTION is missing on purpose of direction: only our side offers it, so WILL 44 from the
// peer is answered with DONT 44.
bool wantedFromThem(std::uint8_t option) {
    return option == kBinary || option == kSuppressGoAhead;
}

} // namespace

void Negotiator::start(std::vector<std::uint8_t>& out) {
    for (const std::uint8_t option : {kBinary, kSuppressGoAhead, kComPort}) {
        // Recorded as wanted before the peer can answer: DO 44 then finds kWantYes and becomes
        // kYes silently. From kNo the same DO would be taken as a new request and answered with a
        // second WILL.
        us_[option] = State::kWantYes;
        appendNegotiation(out, kWill, option);
    }
    for (const std::uint8_t option : {kBinary, kSuppressGoAhead}) {
        them_[option] = State::kWantYes;
        appendNegotiation(out, kDo, option);
    }
}

void Negotiator::receive(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& out) {
    // WILL/WONT speak of the peer's side, DO/DONT of ours.
    const bool aboutThem = verb == kWill || verb == kWont;
    const bool positive = verb == kWill || verb == kDo;
    State& state = aboutThem ? them_[option] : us_[option];
    const bool wanted = aboutThem ? wantedFromThem(option) : wantedForUs(option);
    const std::uint8_t yes = aboutThem ? kDo : kWill;
    const std::uint8_t no = aboutThem ? kDont : kWont;

    if (positive) {
        if (state == State::kNo) {
            if (wanted) {
                state = State::kYes;
                appendNegotiation(out, yes, option);
            } else {
                // The state stays kNo, so a peer that repeats the request is refused again each
                // time.
                appendNegotiation(out, no, option);
            }
        } else {
            state = State::kYes;
        }
    } else {
        // Only an option in force needs its end acknowledged. A refusal of our own request
        // (kWantYes) or a repeated one (kNo) just leaves the option off, without an answer.
        if (state == State::kYes) {
            appendNegotiation(out, no, option);
        }
        state = State::kNo;
    }
}

Negotiator::State Negotiator::state(Side side, std::uint8_t option) const {
    return side == Side::kUs ? us_[option] : them_[option];
}

} // namespace qpm::serial::rfc2217::telnet
