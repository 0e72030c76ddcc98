// Anchor block, queue, classes, the standard window, the main loop and loading texts.
#include "win_fixture.h"

#include <gmock/gmock.h>

#include <cstring>

namespace wintest {
namespace {

using ::testing::ElementsAre;

// Order of the messages clientProc saw. It is shared by all tests here, so the fixture's
// constructor empties it before each one.
std::vector<std::string> clientLog;

// Creation and commands are answered here, while a close is logged and then passed on, because
// WinDefWindowProc must see it for the main loop to end. A command entry holds the low halves of
// mp1 and mp2, so id 8 with an empty mp2 reads "command 8 0".
MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        clientLog.push_back("create");
        return nullptr;
    case WM_COMMAND:
        clientLog.push_back("command " + std::to_string(SHORT1FROMMP(mp1)) + " " +
                            std::to_string(SHORT1FROMMP(mp2)));
        return nullptr;
    case WM_CLOSE:
        clientLog.push_back("close");
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class StartupTest : public WinTest {
  protected:
    StartupTest() { clientLog.clear(); }

    // Registers the class before creating the window, which fails for an unknown class. The flags
    // are a by-value parameter because WinCreateStdWindow wants their address. The frame is
    // returned and the client handle lands in the fixture's field.
    HWND createMain(ULONG flags = FCF_STANDARD) {
        EXPECT_TRUE(WinRegisterClass(1, "Quorvel", clientProc, CS_SIZEREDRAW, 0));
        return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Quorvel", nullptr, WS_VISIBLE,
                                  NULLHANDLE, 1, &client);
    }

    // The program's main loop; answers how many messages it dispatched.
    static int runLoop() {
        QMSG qmsg{};
        int dispatched = 0;
        // WinGetMsg answers false for WM_QUIT, so the quit ends the loop without being counted. A
        // lone close therefore gives 1.
        while (WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(1, &qmsg);
            ++dispatched;
        }
        return dispatched;
    }

    HWND client = NULLHANDLE;
};

TEST_F(StartupTest, AnchorAndQueueAreReleasedOnceAndHonourTheirSwitches) {
    const HAB hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    EXPECT_TRUE(WinDestroyMsgQueue(hmq));
    EXPECT_FALSE(WinDestroyMsgQueue(hmq));
    EXPECT_TRUE(WinTerminate(hab));
    EXPECT_FALSE(WinTerminate(hab));
    EXPECT_EQ(WinCreateMsgQueue(hab, 0), NULLHANDLE) << "no queue without an anchor block";

    qpm::win::setFailureSwitches({.initialize = true});
    EXPECT_EQ(WinInitialize(0), NULLHANDLE);
    // A fresh anchor block is needed here: hab has already been terminated and would make the
    // queue fail even without the switch.
    qpm::win::setFailureSwitches({.createMsgQueue = true});
    EXPECT_EQ(WinCreateMsgQueue(WinInitialize(0), 0), NULLHANDLE);
}

TEST_F(StartupTest, ClassAndWindowSwitchesFailCreation) {
    qpm::win::setFailureSwitches({.registerClass = true});
    EXPECT_FALSE(WinRegisterClass(1, "Quorvel", clientProc, 0, 0));
    // Each call replaces the whole set of switches. The registerClass switch is off again here, so
    // the registration inside createMain succeeds and only the window creation fails.
    qpm::win::setFailureSwitches({.createWindow = true});
    EXPECT_EQ(createMain(), NULLHANDLE);
    EXPECT_TRUE(fe.events.empty());
    EXPECT_FALSE(qpm::win::mainWindow().has_value());
}

TEST_F(StartupTest, ResetClearsTheSwitches) {
    qpm::win::setFailureSwitches({.initialize = true});
    qpm::win::resetWindowServices();
    EXPECT_NE(WinInitialize(0), NULLHANDLE);
}

TEST_F(StartupTest, UnknownClassCreatesNothing) {
    ULONG flags = FCF_STANDARD;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Nobody", nullptr, 0, NULLHANDLE,
                                 1, &client),
              NULLHANDLE);
    EXPECT_TRUE(fe.events.empty());
}

TEST_F(StartupTest, StandardWindowCarriesResourcesOfItsFlags) {
    const HWND frame = createMain();
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_NE(client, NULLHANDLE);
    EXPECT_NE(client, frame);
    EXPECT_THAT(clientLog, ElementsAre("create"));
    // The front end first hears of the window, still untitled because the title was null, and then
    // of its whole 640 by 400 client needing paint.
    EXPECT_THAT(fe.events, ElementsAre("window \"\"", "invalidate 0 0 640 400"));

    const auto view = qpm::win::mainWindow();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame, frame);
    EXPECT_EQ(view->client, client);
    ASSERT_NE(view->menu, nullptr);
    // Resource id 1 passed at creation selects the bundle's menu 1, whose bar has two items.
    // FCF_STANDARD also asks for the accelerator table and the icon.
    EXPECT_EQ(view->menu->items.size(), 2U);
    EXPECT_NE(view->accelerators, nullptr);
    EXPECT_NE(view->icon, nullptr);

    EXPECT_TRUE(WinSetWindowText(frame, "Title"));
    EXPECT_EQ(fe.events.back(), "title " + std::to_string(frame) + " \"Title\"");
    EXPECT_EQ(qpm::win::mainWindow()->title, "Title");
}

TEST_F(StartupTest, FramesWithoutFlagsHaveNoMenuAcceleratorsOrIcon) {
    createMain(FCF_TITLEBAR);
    const auto view = qpm::win::mainWindow();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->menu, nullptr);
    EXPECT_EQ(view->accelerators, nullptr);
    EXPECT_EQ(view->icon, nullptr);
}

TEST_F(StartupTest, CloseEndsTheLoopThroughTheDefaultProcedure) {
    createMain();
    // The scripted step runs once the loop finds its queue empty and has to wait. The close it
    // requests is dispatched to clientProc, whose default handling brings the quit.
    fe.then([] { EXPECT_EQ(qpm::win::gestures::requestClose(), qpm::win::GestureResult::kOk); });
    EXPECT_EQ(runLoop(), 1);
    EXPECT_THAT(clientLog, ElementsAre("create", "close"));
    // Rules out the other way the loop could end, which is the fake quitting because its script
    // ran dry.
    EXPECT_FALSE(fe.saw("out of gestures"));
}

TEST_F(StartupTest, WaitingThatPostsNothingKeepsWaiting) {
    createMain();
    // Two steps post nothing, so WinGetMsg has to go back to waiting twice before the third
    // supplies a message. The count stays 1 since empty waits are not dispatches.
    fe.then([] {}).then([] {}).then([] { qpm::win::gestures::requestClose(); });
    EXPECT_EQ(runLoop(), 1);
    EXPECT_TRUE(fe.gestures.empty());
}

TEST_F(StartupTest, WithoutAFrontEndAnEmptyQueueQuits) {
    qpm::win::setFrontEnd(nullptr);
    QMSG qmsg{};
    EXPECT_FALSE(WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(qmsg.msg, static_cast<ULONG>(WM_QUIT));
    // With nobody to ask, the box answers OK at once instead of blocking.
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "t", nullptr, 0, MB_OK),
              static_cast<ULONG>(MBID_OK));
    qpm::win::setFrontEnd(&fe);
}

TEST_F(StartupTest, PostQueuesAndSendCallsAtOnce) {
    createMain();
    EXPECT_TRUE(WinPostMsg(client, WM_COMMAND, MPFROMSHORT(7), MPFROM2SHORT(CMDSRC_OTHER, 0)));
    EXPECT_FALSE(WinPostMsg(9999, WM_COMMAND, MPVOID, MPVOID)) << "no such window";
    EXPECT_THAT(clientLog, ElementsAre("create"));
    // The posted command 7 is still queued while the sent 8 runs inside this call, so 8 is logged
    // first although 7 was issued earlier.
    WinSendMsg(client, WM_COMMAND, MPFROMSHORT(8), MPVOID);
    EXPECT_THAT(clientLog, ElementsAre("create", "command 8 0"));
    QMSG qmsg{};
    ASSERT_TRUE(WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(qmsg.hwnd, client);
    WinDispatchMsg(1, &qmsg);
    EXPECT_EQ(clientLog.back(), "command 7 0");
}

TEST_F(StartupTest, DestroyedWindowsLoseTheirQueuedMessages) {
    const HWND frame = createMain();
    WinPostMsg(client, WM_COMMAND, MPFROMSHORT(7), MPVOID);
    // Destroying the frame takes its client along, so the message queued for the client must go
    // too, or it would be dispatched to a dead handle.
    EXPECT_TRUE(WinDestroyWindow(frame));
    EXPECT_FALSE(WinDestroyWindow(frame));
    EXPECT_FALSE(qpm::win::mainWindow().has_value());
    QMSG qmsg{};
    EXPECT_FALSE(WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0)) << "only the fake's WM_QUIT is left";
}

TEST_F(StartupTest, LoadStringCopiesWhatFitsWithATerminatingZero) {
    struct Case {
        ULONG id;
        LONG cchMax;
        LONG count;
        const char* text;
    };
    // cchMax counts the terminating zero while the result does not. For "ab", room for 3 holds
    // both letters, 2 leaves "a" with count 1, and 1 leaves just the zero. Id 9 is not in the
    // bundle and yields an empty string.
    const Case cases[] = {
        {2, 10, 2, "ab"}, {2, 3, 2, "ab"}, {2, 2, 1, "a"}, {2, 1, 0, ""}, {9, 10, 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // The filler makes stray writes visible. The buffer is larger than the largest cchMax of
        // 10, so the byte checked after the limit always exists.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(WinLoadString(1, NULLHANDLE, c.id, c.cchMax, buffer), c.count)
            << c.id << "/" << c.cchMax;
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[c.cchMax], 'x') << "nothing written past cchMax";
    }
    char untouched = 'x';
    // With no room even for the terminating zero, nothing may be written.
    EXPECT_EQ(WinLoadString(1, NULLHANDLE, 2, 0, &untouched), 0);
    EXPECT_EQ(untouched, 'x');
    char buffer[60];
    EXPECT_EQ(WinLoadMessage(1, NULLHANDLE, 5, 60, buffer), 30);
    EXPECT_STREQ(buffer, "No Comm Port has been selected");
    // Id 1 exists in the string table but not in the message table, so finding it here would mean
    // the two were mixed up.
    EXPECT_EQ(WinLoadMessage(1, NULLHANDLE, 1, 60, buffer), 0) << "strings are not messages";
    EXPECT_EQ(WinLoadString(1, 7, 1, 60, buffer), 0) << "no module but the program's";
}

TEST_F(StartupTest, BoxesAndAlarmsReachTheFrontEnd) {
    // A value other than MBID_OK shows that the answer comes from the front end and is no default.
    fe.boxAnswer = 7;
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Text", nullptr, 10, MB_ICONHAND), 7U);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Text", "Cap", 10, MB_OK), 7U);
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
    // A null title is recorded as an empty one. The number after the text is the style, 64 for
    // MB_ICONHAND and 0 for MB_OK, and WA_ERROR is alarm 2.
    EXPECT_THAT(fe.events,
                ElementsAre("box \"\" \"Text\" 64", "box \"Cap\" \"Text\" 0", "alarm 2"));
}

} // namespace
} // namespace wintest
