// Break: OK switches break on or off (one request, by the convention), the peer sees it, and
// CANCEL, Esc and failures behave alike in both dialogs.
#include "program/test_line_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

class BreakTest : public progtest::LineDialogTest {};

TEST_F(BreakTest, BreakOnReachesThePeerAndOffEndsIt) {
    openPort(1);
    peek(2, 0x72, 2); // forget COM2's events so far
    open(IDM_BREAK_PROCESSING, IDM_SET_BREAK_ON);
    lookAtFocus();
    click(DID_OK);
    // Read again after OK: because the earlier events were read away first, what is found now was
    // caused by the break.
    peek(2, 0x72, 2);
    peek(1, 0x62, 4);
    open(IDM_BREAK_PROCESSING, IDM_SET_BREAK_OFF);
    click(DID_OK);
    // The same query as before the OFF dialog. Its last byte goes from 01 to 00 while the rest
    // stays equal, which shows that the break has ended.
    peek(1, 0x62, 4);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> menu 1032"),
                ElementsAre("> menu 1032", "dialog 600 \"Set Break ON 4Bh\"", "focus 1",
                            "> click 1", "ioctl COM1 4Bh parm=- data=00 rc=0",
                            "ioctl COM1 4Bh parm=- data=00 rc=0", "dismiss 600 1",
                            "peek COM2 72h 4000", // the break event
                            "peek COM1 62h 08000001", "> menu 1030", "> menu 1031",
                            "dialog 550 \"Set Break OFF 45h\"", "> click 1",
                            "ioctl COM1 45h parm=- data=00 rc=0",
                            "ioctl COM1 45h parm=- data=00 rc=0", "dismiss 550 1",
                            "peek COM1 62h 08000000", "out of gestures"));
}

TEST_F(BreakTest, BothDialogsReportFailuresThenCloseAndCancelSendsNothing) {
    struct Case {
        std::uint16_t item;
        std::uint16_t dialog;
        std::uint8_t function;
        const char* fn;
    };
    for (const Case c :
         {Case{IDM_SET_BREAK_OFF, 550, 0x45, "45h"}, Case{IDM_SET_BREAK_ON, 600, 0x4B, "4Bh"}}) {
        SCOPED_TRACE(c.fn);
        fresh();
        auto driver = progtest::installFakeDriver(4);
        // One queued answer is repeated, so both calls of the doubled request fail with 31.
        driver->answers[c.function] = {{31, {}}};
        openPort(4);
        open(IDM_BREAK_PROCESSING, c.item);
        lookAtFocus();
        click(DID_CANCEL);
        open(IDM_BREAK_PROCESSING, c.item);
        key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
        open(IDM_BREAK_PROCESSING, c.item);
        // OK comes last, after CANCEL and Esc, so everything from the first request line on
        // belongs to this third opening.
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        const std::string d = std::to_string(c.dialog);
        // The trace prints the content of the one-byte data packet, 00, while the driver's own log
        // further down gives its length, data=1.
        const std::string request = std::string("ioctl COM4 ") + c.fn + " parm=- data=00 rc=31";
        EXPECT_THAT(eventsFrom(request),
                    ElementsAre(request, request,
                                "box \"Debug Message\" \"RC=31 Line=N\nFile: brkproc.cpp\" 0",
                                "dismiss " + d + " 1", "out of gestures"));
        EXPECT_TRUE(fe.saw("focus 1"));
        // One dismissal each for CANCEL, Esc and the failed OK.
        EXPECT_EQ(std::ranges::count(events(), "dismiss " + d + " 1"), 3);
        const std::string call = std::string(c.fn) + " parm=- data=1";
        // The dialog was opened three times, yet the driver saw one open and a single doubled
        // request, so CANCEL and Esc sent nothing.
        EXPECT_THAT(driver->calls, ElementsAre("open", call, call));
    }
}

} // namespace
