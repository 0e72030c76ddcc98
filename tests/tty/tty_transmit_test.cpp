// Transmit-immediately never waits: with the write timeout infinite and the transmitter held
// by 47h, the byte is queued ahead of other data and the request returns at once; it leaves on
// 48h, and meanwhile the status words and the transmit queue say it waits.
#include "contract/answers_within.h"
#include "tty/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace qpm::serial::tty::testing {
namespace {

using TtyTransmit = PtyDriverTest;
using contract::answersWithin;

TEST_F(TtyTransmit, HeldWithAnInfiniteWriteTimeoutTheByteWaitsAndTheRequestReturns) {
    DcbInfo d = dcb();
    d.fbTimeout |= timeout::kWriteInfinite;
    ASSERT_EQ(setDcb(d), kOk);
    ASSERT_EQ(set(fn::kStopTransmit, {}), kOk);
    // The child's answer shows it never blocks; the driver's own state is this process's, so
    // the byte is asked for again here (the child's never left: the terminal is stopped).
    EXPECT_TRUE(answersWithin(*port_, fn::kTransmitImmediate, {'A', 0, 0, 0}, kOk,
                              std::chrono::seconds(5)));
    ASSERT_EQ(set(fn::kTransmitImmediate, {'B', 0, 0, 0}), kOk);

    EXPECT_EQ(query(fn::kGetComStatus, 1)[0],
              com_status::kTxWaitXoffReceived | com_status::kImmediateWaiting);
    EXPECT_EQ(query(fn::kGetTransmitStatus, 1)[0] &
                  (tx_status::kTxQueueData | tx_status::kImmediateWaiting),
              tx_status::kTxQueueData | tx_status::kImmediateWaiting);
    EXPECT_EQ(decode<RxQueue>(query(fn::kGetOutQueue, 4))->cch, 1);
    pollfd pfd{pty_->master(), POLLIN, 0};
    EXPECT_EQ(::poll(&pfd, 1, 200), 0) << "sent while held";

    ASSERT_EQ(set(fn::kStartTransmit, {}), kOk);
    EXPECT_EQ(pty_->readMaster(8), (Bytes{'B'}));
    EXPECT_EQ(query(fn::kGetComStatus, 1)[0], 0);
    EXPECT_EQ(decode<RxQueue>(query(fn::kGetOutQueue, 4))->cch, 0);
}

TEST_F(TtyTransmit, BytesHeldInTheDriverLeaveInTheOrderTheyWereAskedFor) {
    ASSERT_EQ(set(fn::kStopTransmit, {}), kOk);
    for (const std::uint8_t byte : {'1', '2', '3'}) {
        ASSERT_EQ(set(fn::kTransmitImmediate, {byte}), kOk);
    }
    EXPECT_EQ(decode<RxQueue>(query(fn::kGetOutQueue, 4))->cch, 3);
    ASSERT_EQ(set(fn::kStartTransmit, {}), kOk);
    Bytes got;
    while (got.size() < 3) {
        const Bytes more = pty_->readMaster(8);
        ASSERT_FALSE(more.empty());
        got.insert(got.end(), more.begin(), more.end());
    }
    EXPECT_EQ(got, (Bytes{'1', '2', '3'}));
}

// A terminal with no room (its far end reads nothing) does not hold 44h up either: the byte
// waits in the driver and leaves with the first request after the far end has read.
TEST_F(TtyTransmit, WithNoRoomTheByteWaitsAndLeavesOnceThereIsRoom) {
    const int fill = ::open(pty_->path().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fill, 0);
    // Full once the kernel has moved what it could towards the master and still takes nothing.
    const Bytes junk(4096, '.');
    for (int quiet = 0, rounds = 0; quiet < 3 && rounds < 10000; ++rounds) {
        if (::write(fill, junk.data(), junk.size()) > 0) {
            quiet = 0;
        } else {
            ++quiet;
            ::poll(nullptr, 0, 20);
        }
    }
    ::close(fill);
    ASSERT_TRUE(answersWithin(*port_, fn::kTransmitImmediate, {'Z'}, kOk, std::chrono::seconds(5)));
    ASSERT_EQ(set(fn::kTransmitImmediate, {'Z'}), kOk);
    EXPECT_NE(query(fn::kGetComStatus, 1)[0] & com_status::kImmediateWaiting, 0);

    // The far end reads everything; the next request hands the byte over, behind the junk.
    Bytes tail;
    for (int i = 0; i < 1000 && (tail.empty() || tail.back() != 'Z'); ++i) {
        (void)query(fn::kGetComStatus, 1); // any request gives the driver its chance to send
        if (const Bytes more = pty_->readMaster(65536); !more.empty()) {
            tail = more;
        }
    }
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail.back(), 'Z');
    EXPECT_EQ(query(fn::kGetComStatus, 1)[0] & com_status::kImmediateWaiting, 0);
}

TEST_F(TtyTransmit, AVanishedTerminalFailsTransmitImmediatelyEvenWhileHeld) {
    ASSERT_EQ(set(fn::kStopTransmit, {}), kOk);
    pty_->closeMaster();
    EXPECT_EQ(set(fn::kTransmitImmediate, {'x'}), kDeviceFailure);
}

} // namespace
} // namespace qpm::serial::tty::testing
