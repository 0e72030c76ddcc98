/*
 * Answers the status, queue, error and event requests of an open terminal. Status and queue
 * answers combine what the kernel reports with the bytes and flags the session holds itself. Error
 * and event answers compare the interrupt counters with a baseline kept in the session, then move
 * that baseline to the new reading. Errors and events have separate baselines, so asking for one
 * does not use up the other.
 */
#include "serial/tty/handlers.h"

#include "serial/packets.h"
#include "serial/port.h"
#include "serial/tty/errno_rc.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace qpm::serial::tty {

namespace {

// N_TTY's read buffer and the UART's transmit ring both hold one page.
constexpr std::uint16_t kQueueSize = 4096;

Result queueCount(const Session& session, unsigned long request, std::uint16_t& count) {
    int n = 0;
    if (::ioctl(session.fd.get(), request, &n) != 0) {
        return requestFailure(errno);
    }
    // The packets carry 16 bits: without the clamp 70000 queued bytes would be reported as 4464
    // instead of 65535.
    count = static_cast<std::uint16_t>(std::clamp(n, 0, 0xFFFF));
    return kOk;
}

// The transmitter is busy while the UART says so; where it cannot (the open found out), while
// the queue holds data: QUEUED where the caller has counted it already.
Result transmitterEmpty(const Session& session, bool& empty,
                        std::optional<std::uint16_t> queued = std::nullopt) {
    if (session.hasLsr) {
        const int err = readTransmitterEmpty(session.fd.get(), empty);
        return err == 0 ? kOk : requestFailure(err);
    }
    if (!queued) {
        std::uint16_t count = 0;
        if (const auto rc = queueCount(session, TIOCOUTQ, count); rc != kOk) {
            return rc;
        }
        queued = count;
    }
    empty = *queued == 0;
    return kOk;
}

Result queueAnswer(const Session& session, unsigned long request, RxQueue& out) {
    std::uint16_t count = 0;
    if (const auto rc = queueCount(session, request, count); rc != kOk) {
        return rc;
    }
    out = RxQueue{count, kQueueSize};
    return kOk;
}

// Tests for a difference, not for greater, so a counter that wraps from 0xFFFFFFFF to 0 still
// counts as grown.
bool grew(std::uint32_t since, std::uint32_t now) {
    return now != since;
}

} // namespace

// Tells which kinds of error occurred between the two readings, not how many: parity going from 3
// to 5 sets the one parity bit.
std::uint16_t errorWord(const Counters& since, const Counters& now) {
    std::uint16_t word = 0;
    if (grew(since.bufferOverrun, now.bufferOverrun)) {
        word |= com_error::kRxQueueOverrun;
    }
    if (grew(since.overrun, now.overrun)) {
        word |= com_error::kRxHardwareOverrun;
    }
    if (grew(since.parity, now.parity)) {
        word |= com_error::kParity;
    }
    if (grew(since.frame, now.frame)) {
        word |= com_error::kFraming;
    }
    return word;
}

// Growth of the sent count alone is not enough for kLastCharSent; the transmitter must be empty as
// well. The line error bit sums up errorWord over the same two readings.
std::uint16_t eventWord(const Counters& since, const Counters& now, bool transmitterEmpty) {
    const std::pair<bool, std::uint16_t> bits[] = {
        {grew(since.rx, now.rx), com_event::kCharReceived},
        {grew(since.tx, now.tx) && transmitterEmpty, com_event::kLastCharSent},
        {grew(since.cts, now.cts), com_event::kCtsChanged},
        {grew(since.dsr, now.dsr), com_event::kDsrChanged},
        {grew(since.dcd, now.dcd), com_event::kDcdChanged},
        {grew(since.brk, now.brk), com_event::kBreak},
        {errorWord(since, now) != 0, com_event::kLineError},
        {grew(since.ring, now.ring), com_event::kRingTrailingEdge},
    };
    std::uint16_t word = 0;
    for (const auto& [set, bit] : bits) {
        if (set) {
            word |= bit;
        }
    }
    return word;
}

// Looks without consuming: errorBase stays where it is, so a later kGetComError still reports
// these errors. Gives 0 when counting has not started or the counters cannot be read.
std::uint16_t pendingErrorWord(const Session& session) {
    Counters now;
    if (!session.countersKnown || readCounters(session.fd.get(), now) != 0) {
        return 0;
    }
    return errorWord(session.errorBase, now);
}

Result TtyPort::handle(On<fn::kGetComStatus>, ComStatus& out) {
    TermState state;
    if (const auto rc = loadTerm(session_, state); rc != kOk) {
        return rc;
    }
    std::uint8_t status = 0;
    int lines = 0;
    // The lines are read only under hardware handshake, and a failure to read them leaves the bit
    // clear instead of failing the whole request.
    if ((state.cflag & CRTSCTS) != 0 && readModemLines(session_, lines) == kOk &&
        (lines & TIOCM_CTS) == 0) {
        status |= com_status::kTxWaitCts;
    }
    if (session_.outputHeld) {
        status |= com_status::kTxWaitXoffReceived;
    }
    if (!session_.pending.empty()) {
        status |= com_status::kImmediateWaiting;
    }
    if (session_.breakOn) {
        status |= com_status::kTxWaitBreak;
    }
    out = ComStatus{status};
    return kOk;
}

Result TtyPort::handle(On<fn::kGetTransmitStatus>, TransmitStatus& out) {
    std::uint16_t queued = 0;
    if (const auto rc = queueCount(session_, TIOCOUTQ, queued); rc != kOk) {
        return rc;
    }
    // Passing the count on spares a second TIOCOUTQ on a port without hasLsr, and makes both
    // answers rest on the same reading.
    bool empty = true;
    if (const auto rc = transmitterEmpty(session_, empty, queued); rc != kOk) {
        return rc;
    }
    std::uint8_t status = 0;
    // Bytes can wait in three places. With 0 in the kernel and 5 in pending, kTxQueueData and
    // kImmediateWaiting are set, while kTxBusy still depends on the transmitter alone.
    if (queued != 0 || !session_.pending.empty() || !session_.written.empty()) {
        status |= tx_status::kTxQueueData;
    }
    if (!session_.pending.empty()) {
        status |= tx_status::kImmediateWaiting;
    }
    if (!empty) {
        status |= tx_status::kTxBusy;
    }
    out = TransmitStatus{status};
    return kOk;
}

Result TtyPort::handle(On<fn::kGetInQueue>, RxQueue& out) {
    return queueAnswer(session_, FIONREAD, out);
}

// What the kernel has yet to send, and the bytes of 44h waiting in the driver before it.
Result TtyPort::handle(On<fn::kGetOutQueue>, RxQueue& out) {
    if (const auto rc = queueAnswer(session_, TIOCOUTQ, out); rc != kOk) {
        return rc;
    }
    // Added up in size_t and capped before narrowing: 4000 in the kernel and 62000 in the session
    // make 66000, reported as 65535.
    out.cch = static_cast<std::uint16_t>(
        std::min<std::size_t>(out.cch + session_.pending.size() + session_.written.size(), 0xFFFF));
    return kOk;
}

// The first successful reading becomes the baseline inside readCountersRc, so that call answers 0.
// After that an error is reported once, because the baseline moves with each answer.
Result TtyPort::handle(On<fn::kGetComError>, ComError& out) {
    Counters now;
    if (const auto rc = readCountersRc(session_, now); rc != kOk) {
        return rc;
    }
    out = ComError{errorWord(session_.errorBase, now)};
    session_.errorBase = now;
    return kOk;
}

Result TtyPort::handle(On<fn::kGetComEvent>, ComEvent& out) {
    Counters now;
    if (const auto rc = readCountersRc(session_, now); rc != kOk) {
        return rc;
    }
    bool empty = true;
    // Asked before eventBase moves: if it fails, the events counted so far remain for the next
    // call.
    if (const auto rc = transmitterEmpty(session_, empty); rc != kOk) {
        return rc;
    }
    out = ComEvent{eventWord(session_.eventBase, now, empty)};
    session_.eventBase = now;
    return kOk;
}

} // namespace qpm::serial::tty
