// Queue counts and status bits on a pseudo-terminal, and the counter arithmetic behind the
// error and event words.
#include "serial/tty/handlers.h"
#include "tty/pty_pair.h"

namespace qpm::serial::tty::testing {
namespace {

using TtyStatus = PtyDriverTest;

TEST_F(TtyStatus, QueueCountsComeFromTheTerminal) {
    pty_->writeMaster({'a', 'b', 'c'});
    // Bytes written to the master pass through kernel buffers before the slave side can count
    // them, so the count is asked for only once they are readable.
    ASSERT_TRUE(pty_->slaveReadable());
    const RxQueue in = *decode<RxQueue>(query(fn::kGetInQueue, 4));
    // No newline was sent, so this count also depends on the open having left canonical mode,
    // where an unfinished line is not yet readable.
    EXPECT_EQ(in.cch, 3);
    EXPECT_EQ(in.cb, 4096);
    const RxQueue out = *decode<RxQueue>(query(fn::kGetOutQueue, 4));
    EXPECT_EQ(out.cch, 0);
    EXPECT_EQ(out.cb, 4096);
    EXPECT_EQ(query(fn::kGetTransmitStatus, 1)[0], 0);
}

TEST(TtyCounters, WordsTellWhatGrewSinceTheLastReading) {
    // The starting counts are not zero, so a word built from totals instead of differences would
    // already fail the "nothing" case.
    Counters since;
    since.rx = 10;
    since.tx = 4;
    struct Case {
        const char* what;
        void (*grow)(Counters&);
        // The two event columns are the results with the last argument of eventWord true and
        // false. They differ only for "sent": tx going from 4 to 5 gives kLastCharSent with true
        // and no event with false.
        std::uint16_t error, event, eventWhileSending;
    };
    // The four line errors have separate error bits but share one event bit. DSR grows by 2 to
    // show that several changes still set a single bit.
    const Case cases[] = {
        {"nothing", [](Counters&) {}, 0, 0, 0},
        {"received", [](Counters& c) { c.rx += 2; }, 0, com_event::kCharReceived,
         com_event::kCharReceived},
        {"sent", [](Counters& c) { c.tx += 1; }, 0, com_event::kLastCharSent, 0},
        {"parity", [](Counters& c) { c.parity += 1; }, com_error::kParity, com_event::kLineError,
         com_event::kLineError},
        {"framing", [](Counters& c) { c.frame += 1; }, com_error::kFraming, com_event::kLineError,
         com_event::kLineError},
        {"overrun", [](Counters& c) { c.overrun += 1; }, com_error::kRxHardwareOverrun,
         com_event::kLineError, com_event::kLineError},
        {"buffer overrun", [](Counters& c) { c.bufferOverrun += 1; }, com_error::kRxQueueOverrun,
         com_event::kLineError, com_event::kLineError},
        {"modem lines", [](Counters& c) { c.cts += 1, c.dsr += 2, c.dcd += 1, c.ring += 1; }, 0,
         com_event::kCtsChanged | com_event::kDsrChanged | com_event::kDcdChanged |
             com_event::kRingTrailingEdge,
         com_event::kCtsChanged | com_event::kDsrChanged | com_event::kDcdChanged |
             com_event::kRingTrailingEdge},
        {"break", [](Counters& c) { c.brk += 1; }, 0, com_event::kBreak, com_event::kBreak},
    };
    for (const Case& c : cases) {
        // Each case grows a fresh copy, so its words hold nothing from the case before: "received"
        // compares rx 12 with 10.
        Counters now = since;
        c.grow(now);
        EXPECT_EQ(errorWord(since, now), c.error) << c.what;
        EXPECT_EQ(eventWord(since, now, true), c.event) << c.what;
        EXPECT_EQ(eventWord(since, now, false), c.eventWhileSending) << c.what;
    }
}

} // namespace
} // namespace qpm::serial::tty::testing
