// DosBeep, the exit list, DosExit, and the program run as a process.
#include "dos/devices.h"
#include "dos/process.h"
#include "qpm/devioctl.h"
#include "qpm/pmdos.h"
#include "serial/sim/sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace dos = qpm::dos;

// What the routines and entries below did, in order. Test-local: the routines are plain
// function pointers, as the program's are.
std::vector<std::string>& events() {
    // The log is a static local so that the exit routines, the tone sink and the captureless
    // lambdas can reach it without a context pointer. It outlives a test, which is why SetUp
    // clears it.
    static std::vector<std::string> log;
    return log;
}

// The three routines end in three different ways, and the list has to carry on after each:
// EXLST_EXIT here, DosExit in Second, a plain return in Third.
VOID APIENTRY First(ULONG) {
    events().push_back("first");
    DosExitList(EXLST_EXIT, First);
}
VOID APIENTRY Second(ULONG) {
    events().push_back("second");
    DosExit(EXIT_PROCESS, 99); // ends this routine only; the code stays the program's
}
VOID APIENTRY Third(ULONG) {
    events().push_back("third");
}

void tone(ULONG frequency, ULONG ms) {
    events().push_back("tone " + std::to_string(frequency) + " " + std::to_string(ms));
}

class DosProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        events().clear();
        // The switches and the sink are process-wide, so they are put back both before and after a
        // test. ExitListRefusals, for one, ends with its exitList switch still on.
        dos::setFailureSwitches({});
        dos::setToneSink(nullptr);
    }
    void TearDown() override {
        dos::setFailureSwitches({});
        dos::setToneSink(nullptr);
        dos::resetDevices();
    }
};

TEST_F(DosProcess, BeepReachesTheToneSink) {
    EXPECT_EQ(DosBeep(60, 100), NO_ERROR); // no sink: still fine
    dos::setToneSink(tone);
    EXPECT_EQ(DosBeep(60, 100), NO_ERROR);
    // Just one entry: the first beep had no sink to reach and so left nothing in the log.
    EXPECT_EQ(events(), std::vector<std::string>{"tone 60 100"});
}

TEST_F(DosProcess, ExitRoutinesRunOnceInOrderAfterAReturn) {
    const int code = dos::runProgram([]() -> LONG {
        EXPECT_EQ(DosExitList(EXLST_ADD, First), NO_ERROR);
        EXPECT_EQ(DosExitList(EXLST_ADD, Second), NO_ERROR);
        EXPECT_EQ(DosExitList(EXLST_ADD, Third), NO_ERROR);
        EXPECT_EQ(DosExitList(EXLST_ADD, First), NO_ERROR); // already listed: still once
        events().push_back("main");
        return 3;
    });
    // Second asked for 99, yet the 3 returned by the program stands, and Third still ran after it.
    EXPECT_EQ(code, 3);
    EXPECT_EQ(events(), (std::vector<std::string>{"main", "first", "second", "third"}));

    events().clear();
    EXPECT_EQ(dos::runProgram([]() -> LONG { return 0; }), 0);
    EXPECT_TRUE(events().empty()) << "the list ended with its process";
}

TEST_F(DosProcess, DosExitEndsTheProgramWithItsCode) {
    const int code = dos::runProgram([]() -> LONG {
        DosExitList(EXLST_ADD, Third);
        events().push_back("before");
        // The lambda has no return statement after this call, so DosExit must not come back to it.
        DosExit(EXIT_PROCESS, 1);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"before", "third"}));
}

TEST_F(DosProcess, ExitListRefusals) {
    dos::runProgram([]() -> LONG {
        EXPECT_EQ(DosExitList(EXLST_ADD, nullptr), ERROR_INVALID_PARAMETER);
        // This has to come before Third is added, since it checks the removal of a routine that is
        // not on the list.
        EXPECT_EQ(DosExitList(EXLST_REMOVE, Third), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(DosExitList(9, Third), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(DosExitList(EXLST_ADD, Third), NO_ERROR);
        EXPECT_EQ(DosExitList(EXLST_REMOVE, Third), NO_ERROR);
        // With the switch on, an add that is otherwise valid is refused. First therefore never
        // gets on the list and Third was taken off, so the log stays empty.
        dos::setFailureSwitches({.exitList = true});
        EXPECT_EQ(DosExitList(EXLST_ADD, First), ERROR_INVALID_PARAMETER);
        return 0;
    });
    EXPECT_TRUE(events().empty());
}

TEST_F(DosProcess, HandlesEndWithTheProcess) {
    qpm::serial::sim::Bench bench;
    dos::setDevice(1, bench.makeDevice(1, {qpm::serial::sim::Options::Wiring::kPeer, 2, {}}));
    dos::setDevice(2, bench.makeDevice(2, {qpm::serial::sim::Options::Wiring::kPeer, 1, {}}));
    // Static, so that the captureless lambda can store the handle where the test still sees it
    // after the program ends.
    static HFILE left = 0;
    dos::runProgram([]() -> LONG {
        ULONG action = 0;
        return static_cast<LONG>(DosOpen("COM1", &left, &action, 0, FILE_NORMAL,
                                         OPEN_ACTION_OPEN_IF_EXISTS,
                                         OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr));
    });
    EXPECT_EQ(DosClose(left), ERROR_INVALID_HANDLE);
    // The far end sees COM1's signals gone.
    HFILE peer = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("COM2", &peer, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr),
              NO_ERROR);
    // A filler value: the 0x00 expected below must have been written by the request.
    UCHAR input = 0xEE;
    ASSERT_EQ(DosDevIOCtl(peer, IOCTL_ASYNC, ASYNC_GETMODEMINPUT, nullptr, 0, nullptr, &input, 1,
                          nullptr),
              NO_ERROR);
    EXPECT_EQ(input, 0x00);
    // The reset in TearDown would come too late, because the bench is a local and is destroyed
    // when this body ends.
    dos::resetDevices(); // before the bench goes
}

} // namespace
