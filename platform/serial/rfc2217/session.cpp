#include "serial/rfc2217/session.h"

#include "serial/cancel.h"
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

// Requests and answers are counted per code, and SET-CONTROL's per group of values.
std::size_t answerKind(std::uint8_t code, std::uint32_t value) {
    return code == comport::kSetControl
               ? comport::kLastCode + 1 + static_cast<std::size_t>(controlGroup(value))
               : code;
}

constexpr std::uint8_t kLineErrorsWatched =
    comport::line_state::kOverrun | comport::line_state::kParity | comport::line_state::kFraming |
    comport::line_state::kBreak;
constexpr std::size_t kReadChunk = 4096;
constexpr int kPumpReads = 64; // a flooding server cannot hold a request up for ever

} // namespace

std::unique_ptr<Session> Session::open(const std::string& host, std::uint16_t port, Clock& clock,
                                       Timing timing, std::string& why) {
    const Millis deadline = clock.now() + timing.connect;
    auto connection = Connection::open(host, port, clock, deadline, why);
    if (!connection) {
        return nullptr;
    }
    auto session = std::make_unique<Session>(std::move(connection), clock, timing);
    session->negotiator_.start(session->replies_);
    if (!session->flushReplies()) {
        why = session->breaking_;
        return nullptr;
    }
    while (!session->negotiated()) {
        if (session->negotiator_.state(telnet::Negotiator::Side::kUs, telnet::kComPort) ==
            telnet::Negotiator::State::kNo) {
            why = "the server refuses the Com Port Control Option";
            return nullptr;
        }
        const Read read = session->readOnce(deadline);
        if (read != Read::kBytes) {
            why = read == Read::kEnded ? session->breaking_
                  : waitCancelled()    ? std::string("cancelled")
                                       : "no answer to the Telnet negotiation in " +
                                          std::to_string(timing.connect.count()) + " ms";
            return nullptr;
        }
    }
    session->post(comport::kSetLineStateMask, kLineErrorsWatched);
    session->post(comport::kSetModemStateMask, 0xFF);
    // The port reports no flow control until a DCB asks for it; the answer to this also fences
    // off whatever the server makes of the masks.
    Request none{comport::kSetControl, ctl::kFlowNone};
    if (session->exchangeBefore(std::span(&none, 1), true, deadline) != Outcome::kAnswered) {
        why = session->failure_;
        return nullptr;
    }
    // A server may keep the port's flow control: the port is then as the server says. An answer
    // that names no outbound flow setting leaves the port's state unknown.
    if (*none.answer < ctl::kFlowNone || *none.answer > ctl::kFlowHardware) {
        why = "the server answered the request for no flow control with " +
              std::to_string(*none.answer) + ", no outbound flow setting";
        return nullptr;
    }
    session->flowAtOpen_ = static_cast<std::uint8_t>(*none.answer);
    return session;
}

Session::Session(std::unique_ptr<Connection> connection, Clock& clock, Timing timing)
    : connection_(std::move(connection)), clock_(clock), answerTime_(timing) {
    queue_.reserve(kQueueSize);
}

bool Session::negotiated() const {
    return negotiator_.state(telnet::Negotiator::Side::kUs, telnet::kComPort) ==
           telnet::Negotiator::State::kYes;
}

Session::Outcome Session::exchange(std::uint8_t code, std::uint32_t value, std::uint32_t& answer,
                                   bool tolerant) {
    Request request{code, value};
    const Outcome outcome = exchange(std::span(&request, 1), tolerant);
    if (outcome == Outcome::kAnswered) {
        answer = *request.answer;
    }
    return outcome;
}

// What the server sent before the answers (data, notifications) is taken in on the way to them,
// in the order it came: no read before the request is needed, and none is spent.
Session::Outcome Session::exchange(std::span<Request> batch, bool tolerant) {
    return exchangeBefore(batch, tolerant, clock_.now() + answerTime_.limit());
}

namespace {

bool answered(std::span<const Session::Request> batch) {
    for (const Session::Request& r : batch) {
        if (!r.answer) {
            return false;
        }
    }
    return true;
}

} // namespace

Session::Outcome Session::fail(std::string why) {
    failure_ = std::move(why);
    return Outcome::kFailed;
}

Session::Outcome Session::exchangeBefore(std::span<Request> batch, bool tolerant, Millis deadline) {
    if (!alive()) {
        return fail("the session is over: " + ended_);
    }
    const Millis limit = deadline - clock_.now();
    const auto timeUp = [&](const char* what) {
        return waitCancelled() ? std::string("cancelled")
                               : what + std::to_string(limit.count()) + " ms";
    };
    // An earlier request failed: its answer may still come, and must not be taken for one of
    // these.
    if (fence_ && !awaitFence(deadline)) {
        if (alive()) {
            end(timeUp("the server answers nothing any more: no answer to the fence in "));
        }
        return fail(ended_);
    }
    std::vector<std::uint8_t> bytes;
    for (Request& r : batch) {
        r.answer.reset();
        ask(bytes, r.code, r.value);
    }
    const Millis sentAt = clock_.now();
    if (!send(bytes, deadline)) {
        end(timeUp("the server takes nothing: no room to send in "));
        return fail(ended_);
    }
    awaited_ = Awaited{batch, tolerant, false, 0};
    while (alive() && !awaited_->wrong && !answered(batch)) {
        const Read read = readOnce(deadline);
        if (read == Read::kEnded) {
            end(breaking_);
        } else if (read == Read::kTimeUp) {
            break;
        }
    }
    const bool wrong = awaited_->wrong;
    const std::uint8_t wrongCode = awaited_->wrongCode;
    awaited_.reset();
    if (!alive()) {
        return fail(ended_);
    }
    if (!wrong && answered(batch)) {
        answerTime_.sample(clock_.now() - sentAt);
        return Outcome::kAnswered;
    }
    failure_ = wrong ? "the server answered about another setting" : timeUp("no answer in ");
    // The connection is sound and only this request failed: the session goes on behind a
    // fence.
    if (!raiseFence(batch, wrong ? std::optional(wrongCode) : std::nullopt)) {
        end(failure_ + ", and no question is left to fence off its late answer");
        return fail(ended_);
    }
    return Outcome::kFailed;
}

bool Session::raiseFence(std::span<const Request> lost, std::optional<std::uint8_t> wrongCode) {
    // A query every server answers, about a setting none of the lost answers is about. Servers
    // answer the option's messages in the order they came (ser2net answers Telnet's own TIMING-
    // MARK at once, ahead of com port answers still pending, so that cannot fence them off).
    for (const std::uint8_t code : {comport::kSetBaudRate, comport::kSetDataSize,
                                    comport::kSetParity, comport::kSetStopSize}) {
        bool free = code != wrongCode;
        for (const Request& r : lost) {
            free = free && (r.answer || r.code != code);
        }
        if (free) {
            fence_ = code;
            ask(outbox_, code, comport::kQuery);
            // Sent now, so that its answer comes while the program does other things.
            const long sent = connection_->sendSome(outbox_);
            if (sent < 0) {
                return false;
            }
            outbox_.erase(outbox_.begin(), outbox_.begin() + sent);
            return true;
        }
    }
    return false;
}

bool Session::awaitFence(Millis deadline) {
    std::vector<std::uint8_t> nothing;
    if (!send(nothing, deadline)) {
        return false;
    }
    while (alive() && fence_) {
        const Read read = readOnce(deadline);
        if (read == Read::kEnded) {
            end(breaking_);
        } else if (read == Read::kTimeUp) {
            return false;
        }
    }
    return alive();
}

bool Session::post(std::uint8_t code, std::uint32_t value) {
    if (!alive()) {
        return false;
    }
    // It goes out in the same write as the request that follows, so the server sees both in
    // one turn.
    ask(outbox_, code, value);
    return true;
}

void Session::ask(std::vector<std::uint8_t>& into, std::uint8_t code, std::uint32_t value) {
    comport::appendMessage(into, code, value);
    // The option gives FLOWCONTROL-SUSPEND and -RESUME no answer, but ser2net answers them with
    // its flow control setting: that answer is one asked for, not a copy.
    const bool flowAnswered =
        code == comport::kFlowControlSuspend || code == comport::kFlowControlResume;
    ++asked_[flowAnswered ? answerKind(comport::kSetControl, comport::control::kFlowNone)
                          : answerKind(code, value)];
}

bool Session::copyOfLastAnswer(const comport::ServerMessage& message) {
    const bool same =
        lastAnswer_ && lastAnswer_->code == message.code && lastAnswer_->value == message.value;
    const bool copyDue = copyDue_;
    copyDue_ = false;
    if (repeats_ && copyDue && same) {
        return true; // the copy a repeating server sends right behind each answer
    }
    const std::size_t kind = answerKind(message.code, message.value);
    if (answersTaken_[kind] >= asked_[kind]) {
        // More answers of this kind than requests: a repetition cannot be any request's answer,
        // and tells that the server repeats itself. Anything else is the waiting request's
        // business (an answer about another setting).
        repeats_ = repeats_ || same;
        return same;
    }
    ++answersTaken_[kind];
    lastAnswer_ = message;
    copyDue_ = true;
    return false;
}

std::size_t Session::takeData(std::span<std::uint8_t> into) {
    const std::size_t n = std::min(into.size(), queue_.size());
    std::copy_n(queue_.begin(), n, into.begin());
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

bool Session::sendData(std::span<const std::uint8_t> data) {
    pump();
    if (!alive()) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    telnet::appendData(bytes, data);
    if (outbox_.size() + bytes.size() > kOutboxSize) {
        return false; // the server has taken nothing for a while: the byte cannot be queued
    }
    outbox_.insert(outbox_.end(), bytes.begin(), bytes.end());
    const long sent = connection_->sendSome(outbox_);
    if (sent < 0) {
        end("the connection failed");
        return false;
    }
    outbox_.erase(outbox_.begin(), outbox_.begin() + sent);
    return true;
}

bool Session::send(std::vector<std::uint8_t>& bytes, Millis deadline) {
    // What waits in the outbox was written earlier and goes first, after the Telnet replies the
    // socket could not take when they were made.
    if (!outbox_.empty()) {
        bytes.insert(bytes.begin(), outbox_.begin(), outbox_.end());
        outbox_.clear();
    }
    if (!replies_.empty()) {
        bytes.insert(bytes.begin(), replies_.begin(), replies_.end());
        replies_.clear();
    }
    return bytes.empty() || connection_->send(bytes, deadline);
}

void Session::pump() {
    if (alive() && !outbox_.empty()) {
        const long sent = connection_->sendSome(outbox_);
        if (sent < 0) {
            end("the connection failed");
            return;
        }
        outbox_.erase(outbox_.begin(), outbox_.begin() + sent);
    }
    takeIn();
}

void Session::takeIn() {
    // A flooding server cannot hold the caller up for ever: a bounded number of reads.
    const Millis past = clock_.now() - Millis(1);
    for (int i = 0; i < kPumpReads && alive(); ++i) {
        const Read read = take(past);
        if (read == Read::kEnded) {
            end(breaking_);
        }
        if (read != Read::kBytes) {
            return;
        }
    }
}

Session::Read Session::readOnce(Millis deadline) {
    if (clock_.now() >= deadline) {
        return Read::kTimeUp;
    }
    return take(deadline);
}

Session::Read Session::take(Millis deadline) {
    std::array<std::uint8_t, kReadChunk> buffer{};
    std::size_t count = 0;
    switch (connection_->receive(buffer, count, deadline)) {
    case Connection::Received::kNothing:
        return Read::kTimeUp;
    case Connection::Received::kClosed:
        breaking_ = "the server closed the connection";
        return Read::kEnded;
    case Connection::Received::kBytes:
        break;
    }
    decoder_.feed(std::span(buffer).first(count), *this);
    return !broken_ && flushReplies() ? Read::kBytes : Read::kEnded;
}

bool Session::flushReplies() {
    if (replies_.empty()) {
        return true;
    }
    const long sent = connection_->sendSome(replies_);
    if (sent < 0) {
        breaking_ = "the connection failed";
        return false;
    }
    replies_.erase(replies_.begin(), replies_.begin() + sent);
    if (replies_.size() > kRepliesMost) {
        breaking_ = "the server reads none of the Telnet replies to its requests";
        return false;
    }
    return true;
}

void Session::end(const std::string& why) {
    if (connection_) {
        ended_ = why;
    }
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
        breaking_ = "the server sent a message the option does not have";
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
    if (copyOfLastAnswer(*message)) {
        return;
    }
    if (fence_) {
        // Before the fence's own answer, every answer is a late one of a failed request.
        if (message->code == *fence_) {
            fence_.reset();
        }
        return;
    }
    if (awaited_) {
        takeAnswer(*message);
    }
    // Otherwise an answer nobody waits for (to a mask, say): nothing to do with it.
}

void Session::takeAnswer(const comport::ServerMessage& message) {
    if (answered(awaited_->batch)) {
        return; // the batch is complete: what follows is nobody's answer
    }
    for (Request& r : awaited_->batch) {
        if (!r.answer && r.code == message.code &&
            (message.code != comport::kSetControl ||
             controlGroup(message.value) == controlGroup(r.value))) {
            r.answer = message.value;
            return;
        }
    }
    // About another group of SET-CONTROL values: not an answer to this batch.
    if (message.code != comport::kSetControl && !awaited_->tolerant) {
        awaited_->wrong = true;
        awaited_->wrongCode = message.code;
    }
}

void Session::onViolation(telnet::Violation) {
    broken_ = true;
    breaking_ = "the server broke the Telnet stream";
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
