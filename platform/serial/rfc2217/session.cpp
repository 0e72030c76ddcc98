#include "serial/rfc2217/session.h"

#include "serial/packets.h"

#include <poll.h>

namespace qpm::serial::rfc2217 {
namespace {

namespace ctl = comport::control;

// SET-CONTROL answers speak of one group of values at a time.
int controlGroup(std::uint32_t value) {
    if (value <= ctl::kFlowHardware || value >= ctl::kQueryInboundFlow) {
        return 0; // flow control, both directions
    }
    if (value <= ctl::kBreakOff) {
        return 1;
    }
    if (value <= ctl::kDtrOff) {
        return 2;
    }
    return 3; // RTS
}

constexpr std::uint8_t kLineErrorsWatched =
    comport::line_state::kOverrun | comport::line_state::kParity | comport::line_state::kFraming |
    comport::line_state::kBreak;
constexpr std::size_t kReadChunk = 4096;
constexpr int kPumpReads = 64; // a flooding server cannot hold a request up for ever

} // namespace

std::unique_ptr<Session> Session::open(const std::string& host, std::uint16_t port, Clock& clock,
                                       Timing timing) {
    const Millis deadline = clock.now() + timing.connect;
    auto connection = Connection::open(host, port, clock, deadline);
    if (!connection) {
        return nullptr;
    }
    auto session = std::make_unique<Session>(std::move(connection), clock, timing);
    session->negotiator_.start(session->replies_);
    if (!session->flushReplies()) {
        return nullptr;
    }
    while (session->alive() && !session->negotiated()) {
        if (session->negotiator_.state(telnet::Negotiator::Side::kUs, telnet::kComPort) ==
                telnet::Negotiator::State::kNo ||
            !session->readOnce(deadline)) {
            return nullptr;
        }
    }
    if (!session->alive() || !session->post(comport::kSetLineStateMask, kLineErrorsWatched) ||
        !session->post(comport::kSetModemStateMask, 0xFF)) {
        return nullptr;
    }
    // The port reports no flow control until a DCB asks for it; the answer to this also fences
    // off whatever the server makes of the masks.
    std::uint32_t ignored = 0;
    if (session->exchange(comport::kSetControl, ctl::kFlowNone, ignored, true) !=
        Outcome::kAnswered) {
        return nullptr;
    }
    return session;
}

Session::Session(std::unique_ptr<Connection> connection, Clock& clock, Timing timing)
    : connection_(std::move(connection)), clock_(clock), timing_(timing) {
    queue_.reserve(kQueueSize);
}

bool Session::negotiated() const {
    return negotiator_.state(telnet::Negotiator::Side::kUs, telnet::kComPort) ==
           telnet::Negotiator::State::kYes;
}

Session::Outcome Session::exchange(std::uint8_t code, std::uint32_t value, std::uint32_t& answer,
                                   bool tolerant) {
    pump();
    if (!alive()) {
        return Outcome::kFailed;
    }
    std::vector<std::uint8_t> bytes;
    comport::appendMessage(bytes, code, value);
    const Millis deadline = clock_.now() + timing_.answer;
    if (!connection_->send(bytes, deadline)) {
        end();
        return Outcome::kFailed;
    }
    awaited_ = Awaited{code, value, tolerant, std::nullopt, false};
    while (alive() && !awaited_->answer && !awaited_->wrong) {
        if (!readOnce(deadline)) {
            end();
        }
    }
    const Awaited done = *awaited_;
    awaited_.reset();
    if (!alive() || done.wrong || !done.answer) {
        end();
        return Outcome::kFailed;
    }
    answer = *done.answer;
    return Outcome::kAnswered;
}

bool Session::post(std::uint8_t code, std::uint32_t value) {
    if (!alive()) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    comport::appendMessage(bytes, code, value);
    if (!connection_->send(bytes, clock_.now() + timing_.answer)) {
        end();
        return false;
    }
    return true;
}

bool Session::sendData(std::span<const std::uint8_t> data) {
    pump();
    if (!alive()) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    telnet::appendData(bytes, data);
    if (!connection_->send(bytes, clock_.now() + timing_.answer)) {
        end();
        return false;
    }
    return true;
}

void Session::pump() {
    const Millis past = clock_.now() - Millis(1);
    for (int i = 0; i < kPumpReads && alive(); ++i) {
        std::array<std::uint8_t, kReadChunk> buffer{};
        std::size_t count = 0;
        const auto got = connection_->receive(buffer, count, past);
        if (got == Connection::Received::kNothing) {
            return;
        }
        if (got == Connection::Received::kClosed) {
            end();
            return;
        }
        decoder_.feed(std::span(buffer).first(count), *this);
        if (broken_ || !flushReplies()) {
            end();
        }
    }
}

bool Session::readOnce(Millis deadline) {
    std::array<std::uint8_t, kReadChunk> buffer{};
    std::size_t count = 0;
    if (connection_->receive(buffer, count, deadline) != Connection::Received::kBytes) {
        return false;
    }
    decoder_.feed(std::span(buffer).first(count), *this);
    return !broken_ && flushReplies();
}

bool Session::flushReplies() {
    if (replies_.empty()) {
        return true;
    }
    const bool sent = connection_->send(replies_, clock_.now() + timing_.answer);
    replies_.clear();
    return sent;
}

void Session::end() {
    connection_.reset();
}

std::uint16_t Session::takeErrors() {
    const std::uint16_t e = errors_;
    errors_ = 0;
    return e;
}

std::uint16_t Session::takeEvents() {
    const std::uint16_t e = events_;
    events_ = 0;
    return e;
}

void Session::onData(std::span<const std::uint8_t> bytes) {
    events_ |= com_event::kCharReceived;
    const std::size_t room = kQueueSize - queue_.size();
    const std::size_t taken = bytes.size() < room ? bytes.size() : room;
    queue_.insert(queue_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    if (taken < bytes.size()) {
        errors_ |= com_error::kRxQueueOverrun;
    }
}

void Session::onCommand(std::uint8_t) {
    // NOP, GA, AYT ... carry nothing for a serial port.
}

void Session::onNegotiation(std::uint8_t verb, std::uint8_t option) {
    negotiator_.receive(verb, option, replies_);
}

void Session::onSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) {
    if (option != telnet::kComPort) {
        return; // another option's business; we refused them all
    }
    const auto message = comport::parseServer(body);
    if (!message) {
        broken_ = true;
        return;
    }
    switch (message->code) {
    case comport::kNotifyLineState:
        notifyLineState(static_cast<std::uint8_t>(message->value));
        return;
    case comport::kNotifyModemState:
        notifyModemState(static_cast<std::uint8_t>(message->value));
        return;
    case comport::kFlowControlSuspend:
        suspended_ = true;
        return;
    case comport::kFlowControlResume:
        suspended_ = false;
        return;
    default:
        break;
    }
    if (!awaited_) {
        return; // an answer nobody waits for (to a mask, say): nothing to do with it
    }
    if (message->code == awaited_->code) {
        if (message->code == comport::kSetControl &&
            controlGroup(message->value) != controlGroup(awaited_->value)) {
            return; // about another group of values: not this request's answer
        }
        awaited_->answer = message->value;
    } else if (!awaited_->tolerant) {
        awaited_->wrong = true;
    }
}

void Session::onViolation(telnet::Violation) {
    broken_ = true;
}

void Session::notifyLineState(std::uint8_t state) {
    namespace ls = comport::line_state;
    if ((state & ls::kOverrun) != 0) {
        errors_ |= com_error::kRxHardwareOverrun;
    }
    if ((state & ls::kParity) != 0) {
        errors_ |= com_error::kParity;
    }
    if ((state & ls::kFraming) != 0) {
        errors_ |= com_error::kFraming;
    }
    if ((state & (ls::kOverrun | ls::kParity | ls::kFraming)) != 0) {
        events_ |= com_event::kLineError;
    }
    if ((state & ls::kBreak) != 0) {
        events_ |= com_event::kBreak;
    }
}

void Session::notifyModemState(std::uint8_t state) {
    namespace ms = comport::modem_state;
    // Servers that leave the delta bits out still tell a change by the lines themselves.
    const std::uint8_t changed =
        modemSeen_ ? static_cast<std::uint8_t>((*modemSeen_ ^ state) & ms::kLines) : 0;
    const auto moved = [&](std::uint8_t delta, std::uint8_t line) {
        return (state & delta) != 0 || (changed & line) != 0;
    };
    if (moved(ms::kCtsDelta, ms::kCts)) {
        events_ |= com_event::kCtsChanged;
    }
    if (moved(ms::kDsrDelta, ms::kDsr)) {
        events_ |= com_event::kDsrChanged;
    }
    if (moved(ms::kDcdDelta, ms::kDcd)) {
        events_ |= com_event::kDcdChanged;
    }
    const bool ringEnded = modemSeen_ && (*modemSeen_ & ms::kRi) != 0 && (state & ms::kRi) == 0;
    if ((state & ms::kRiTrailingEdge) != 0 || ringEnded) {
        events_ |= com_event::kRingTrailingEdge;
    }
    modemSeen_ = state;
    modem_ = state;
}

} // namespace qpm::serial::rfc2217
