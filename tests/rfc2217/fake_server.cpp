/*
 * Plays the server end of an RFC 2217 connection on the driver's own thread, and keeps the time
 * the driver goes by. The driver's call to wait() sets it going: serve() accepts and reads, the
 * Telnet decoder calls back with negotiations and requests, and answer() applies the current fault
 * or updates the emulated port and replies through write(). While releaseAt_ is set, write()
 * queues into held_ instead of sending, and wait() lets the queue go when now_ reaches that time.
 * Only wait() moves now_, and losing the client discards whatever was still queued for it.
 */
#include "rfc2217/fake_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qpm::serial::rfc2217::testing {

namespace ctl = comport::control;
using telnet::kIac;

FakeServer::FakeServer() {
    // Non-blocking, because serve() accepts until the call fails; a blocking listener would hang
    // the only thread once nobody is connecting.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        throw std::runtime_error("fake server: no loopback listener");
    }
    port_ = ntohs(a.sin_port);
}

FakeServer::~FakeServer() {
    dropClient();
    ::close(listener_);
}

// Serves first, then reports the descriptor's readiness. If it is ready, the clock does not move;
// otherwise a due answer is released, or the whole limit is added to now_ and 0 is returned.
short FakeServer::wait(int fd, short events, Millis limit) {
    serve();
    if (heard_ && (events & POLLIN) != 0) {
        ++roundTrips_;
    }
    // Cleared even when this wait is only for room to write, so one batch of client bytes counts
    // as one round trip at most.
    heard_ = false;
    // Remembers whether the server sent anything since the last wait, here or through sendData().
    // Only then can bytes be under way that justify waiting in real time below.
    const bool wrote = wrote_;
    wrote_ = false;
    pollfd p{fd, events, 0};
    if (::poll(&p, 1, 0) > 0) {
        return p.revents;
    }
    // A held answer comes when the clock reaches it, if that is within this wait.
    if (releaseAt_ && *releaseAt_ <= now_ + limit) {
        const Millis until = now_ + limit;
        now_ = std::max(now_, *releaseAt_);
        // Read before release() empties the queue. A request that gets no answer, as under kMute,
        // can leave a release time with nothing held, and polling for that would cost a real
        // second.
        const bool holds = !held_.empty();
        release();
        if (holds && ::poll(&p, 1, 1000) > 0) {
            return p.revents;
        }
        now_ = until; // nothing came: the wait runs out
        return 0;
    }
    // Loopback hands bytes over at once; the bounded real wait only covers a slow handshake.
    if (wrote || (events & POLLOUT) != 0) {
        if (::poll(&p, 1, 1000) > 0) {
            return p.revents;
        }
    }
    now_ += limit;
    return 0;
}

void FakeServer::serve() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            break;
        }
        // The newest connection replaces the previous one, and the decoder starts afresh so that a
        // sequence cut off on the old connection cannot swallow the first bytes of the new one.
        dropClient();
        client_ = fd;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        decoder_ = telnet::Decoder{};
        ++connections;
    }
    // Checked again on each round because feed() can end in an answer that drops the client.
    while (client_ >= 0) {
        std::uint8_t buffer[4096];
        const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            dropClient();
        } else if (n < 0) {
            // Nothing more to read for now; the next call continues. Under kSilent the bytes are
            // still taken off the socket but go nowhere, and do not count as heard.
            break;
        } else if (fault != Fault::kSilent) {
            heard_ = true;
            decoder_.feed(std::span(buffer, static_cast<std::size_t>(n)), *this);
        }
    }
}

void FakeServer::dropClient() {
    if (client_ >= 0) {
        ::close(client_);
        client_ = -1;
    }
    // Answers meant for the old connection must not reach the next one. The port's settings and
    // the fault stay as they are.
    held_.clear();
    copy_.clear();
    releaseAt_.reset();
}

void FakeServer::release() {
    // Reset before writing, or write() would put the bytes straight back into held_.
    releaseAt_.reset();
    const Bytes held = std::move(held_);
    held_.clear();
    write(held);
}

void FakeServer::write(const Bytes& bytes) {
    // Everything queues behind a held answer, notifications and negotiation included, so the
    // client sees it all in the order it was produced.
    if (releaseAt_) {
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        return;
    }
    std::size_t at = 0;
    while (client_ >= 0 && at < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error, which drops the client,
        // instead of a signal that would end the test process.
        const ssize_t n = ::send(client_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{client_, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else {
            dropClient();
        }
    }
    wrote_ = true;
}

void FakeServer::sendData(const Bytes& bytes) {
    Bytes out;
    telnet::appendData(out, bytes);
    write(out);
}

void FakeServer::notifyModemState(std::uint8_t state) {
    reply(comport::kNotifyModemState, state);
}

void FakeServer::notifyLineState(std::uint8_t state) {
    reply(comport::kNotifyLineState, state);
}

void FakeServer::reply(std::uint8_t code, std::uint32_t value) {
    Bytes out;
    comport::appendMessage(out, static_cast<std::uint8_t>(code + comport::kServerOffset), value);
    write(out);
    const bool notification =
        code == comport::kNotifyLineState || code == comport::kNotifyModemState;
    // Only answers are repeated. Those that answer() writes directly, such as the signature and
    // the malformed ones, bypass this and are sent once.
    if (repeatsAnswers && !notification) {
        copy_ = out; // written when the next request comes
    }
}

void FakeServer::onData(std::span<const std::uint8_t> bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
}

// Replies only to WILL and DO and never opens a negotiation itself, so no exchange can go round in
// circles. The Com Port option is accepted when the client offers it; a DO for it gets WONT.
void FakeServer::onNegotiation(std::uint8_t verb, std::uint8_t option) {
    Bytes out;
    const bool ours = option == telnet::kBinary || option == telnet::kSuppressGoAhead;
    if (verb == telnet::kWill) {
        const bool take = ours || (option == telnet::kComPort && fault != Fault::kRefuseComPort);
        telnet::appendNegotiation(out, take ? telnet::kDo : telnet::kDont, option);
    } else if (verb == telnet::kDo) {
        telnet::appendNegotiation(out, ours ? telnet::kWill : telnet::kWont, option);
    }
    if (!out.empty()) {
        write(out);
    }
}

void FakeServer::onSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) {
    if (option != telnet::kComPort) {
        return;
    }
    if (const auto request = comport::parseClient(body)) {
        // Recorded before the fault is looked at, so a test can count requests that were never
        // answered.
        requests.push_back(*request);
        answer(*request);
    }
}

void FakeServer::answer(const comport::ServerMessage& request) {
    const auto answered = static_cast<std::uint8_t>(request.code + comport::kServerOffset);
    // The copy goes out before this request's delay is set, so it arrives ahead of the new answer.
    if (!copy_.empty()) {
        const Bytes copy = std::move(copy_);
        copy_.clear();
        write(copy);
    }
    if (lateBy.count() > 0) {
        releaseAt_ = now_ + lateBy;
        // Used once: later requests are not late themselves, but queue behind this one until it is
        // released.
        lateBy = Millis{0};
    } else if (latency.count() > 0 && !releaseAt_) {
        releaseAt_ = now_ + latency;
    }
    switch (fault) {
    case Fault::kNone:
    case Fault::kRefuseComPort:
        break;
    case Fault::kSilent:
    case Fault::kMute:
        return;
    case Fault::kCloseMidAnswer:
        write({kIac, telnet::kSb, telnet::kComPort, answered, 0x00});
        dropClient();
        return;
    case Fault::kGarbage:
        write({kIac, 0x07});
        return;
    case Fault::kWrongSetting:
        reply(comport::kSetDataSize, dataSize);
        return;
    case Fault::kWrongOnce:
        // Reset before replying, so the request after this one is answered normally.
        fault = Fault::kNone;
        reply(comport::kSetDataSize, dataSize);
        return;
    case Fault::kBadLength:
        // Correct Telnet around a wrong length: 0x002580 is 9600, but a bit rate takes four bytes.
        write({kIac, telnet::kSb, telnet::kComPort, 101, 0x00, 0x25, 0x80, kIac, telnet::kSe});
        return;
    case Fault::kOverlong: {
        Bytes out = {kIac, telnet::kSb, telnet::kComPort, answered};
        out.resize(out.size() + 200, 0x01);
        out.insert(out.end(), {kIac, telnet::kSe});
        write(out);
        return;
    }
    }
    const std::uint32_t v = request.value;
    switch (request.code) {
    case comport::kSignature:
        write({kIac, telnet::kSb, telnet::kComPort, 100, 'f', 'a', 'k', 'e', kIac, telnet::kSe});
        return;
    case comport::kSetBaudRate:
        // 0 is the query. A refused rate is not stored either, so both are answered with the rate
        // in force, and the client learns of the refusal by comparing.
        if (v != 0 && refusedRates.count(v) == 0) {
            rate = v;
        }
        reply(request.code, rate);
        return;
    case comport::kSetDataSize:
        if (v >= 5 && v <= 8 && refusedDataSizes.count(v) == 0) {
            dataSize = v;
        }
        reply(request.code, dataSize);
        return;
    case comport::kSetParity:
        if (v >= comport::parity::kNone && v <= comport::parity::kSpace &&
            refusedParities.count(v) == 0 && !(keepsParity && parityChanged_)) {
            // Only a real change counts. With keepsParity, asking for the parity already set
            // leaves the next change possible; after none to even, a request for odd is answered
            // with even.
            parityChanged_ = parityChanged_ || parity != v;
            parity = v;
        }
        reply(request.code, parity);
        return;
    case comport::kSetStopSize:
        if (v >= comport::stop_size::kOne && v <= comport::stop_size::kOneAndHalf) {
            stopSize = v;
        }
        reply(request.code, stopSize);
        return;
    case comport::kSetControl: {
        // Such a value is not applied either, since control() is not reached.
        if (silentControls.count(v) != 0) {
            return;
        }
        // Taken before control() changes them, so that only a real change is notified, after the
        // answer. Switching RTS off while DTR stays on reports DSR and DCD on, CTS off, and the
        // CTS delta alone.
        const bool oldDtr = dtr;
        const bool oldRts = rts;
        reply(request.code, control(v));
        if (loopback && (dtr != oldDtr || rts != oldRts)) {
            namespace ms = comport::modem_state;
            auto state = lines();
            state |= rts != oldRts ? ms::kCtsDelta : 0;
            state |= dtr != oldDtr ? (ms::kDsrDelta | ms::kDcdDelta) : 0;
            notifyModemState(state);
        }
        return;
    }
    case comport::kSetModemStateMask:
        // As servers do: the lines as they stand, once the client has said what it wants.
        reply(request.code, v);
        notifyModemState(lines());
        return;
    case comport::kSetLineStateMask:
    case comport::kPurgeData:
        // Only echoed: a purge leaves the recorded data in place.
        reply(request.code, v);
        return;
    case comport::kFlowControlSuspend:
    case comport::kFlowControlResume:
        if (answersSuspendWithFlow) {
            // Goes out under the SET-CONTROL code, so the client gets an answer that does not
            // match the command it sent.
            reply(comport::kSetControl, flow);
        }
        return;
    default:
        return; // notification requests: no answer
    }
}

std::uint8_t FakeServer::lines() const {
    namespace ms = comport::modem_state;
    if (!loopback) {
        return 0;
    }
    return static_cast<std::uint8_t>((rts ? ms::kCts : 0) | (dtr ? (ms::kDsr | ms::kDcd) : 0));
}

// Applies a SET-CONTROL value and returns the state that results, which is the answer. With DTR on
// and kDtrOff in refusedControls, the answer to kDtrOff is kDtrOn.
std::uint32_t FakeServer::control(std::uint32_t v) {
    const bool refused = refusedControls.count(v) != 0;
    switch (v) {
    case ctl::kQueryFlow:
        return flow;
    case ctl::kQueryInboundFlow:
        return inboundFlow;
    case ctl::kQueryBreak:
        return breakOn ? ctl::kBreakOn : ctl::kBreakOff;
    case ctl::kQueryDtr:
        return dtr ? ctl::kDtrOn : ctl::kDtrOff;
    case ctl::kQueryRts:
        return rts ? ctl::kRtsOn : ctl::kRtsOff;
    case ctl::kFlowNone:
    case ctl::kFlowXonXoff:
    case ctl::kFlowHardware:
    case ctl::kFlowDcd:
    case ctl::kFlowDsr:
        flow = refused ? flow : v;
        return flow;
    case ctl::kInboundNone:
    case ctl::kInboundXonXoff:
    case ctl::kInboundHardware:
    case ctl::kInboundDtr:
        inboundFlow = refused ? inboundFlow : v;
        return inboundFlow;
    case ctl::kBreakOn:
    case ctl::kBreakOff:
        breakOn = refused ? breakOn : v == ctl::kBreakOn;
        return breakOn ? ctl::kBreakOn : ctl::kBreakOff;
    case ctl::kDtrOn:
    case ctl::kDtrOff:
        dtr = refused ? dtr : v == ctl::kDtrOn;
        return dtr ? ctl::kDtrOn : ctl::kDtrOff;
    case ctl::kRtsOn:
    case ctl::kRtsOff:
        rts = refused ? rts : v == ctl::kRtsOn;
        return rts ? ctl::kRtsOn : ctl::kRtsOff;
    default:
        // A value outside the groups above is echoed as if accepted, and changes nothing.
        return v;
    }
}

} // namespace qpm::serial::rfc2217::testing
