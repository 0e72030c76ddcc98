// Start-up with each of its failures, the normal end, and the client area's paint.
#include "program/program_fixture.h"

#include "extern.h"
#include "protype.h"
#include "quorvel.h"

#include "win/resources.h"
#include "win/switches.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// The program's own resource bundle, declared here so that a test can build a variant of it with
// one part left out.
extern const qpm::res::Bundle& QvProgramResources();

namespace {

using ::testing::ElementsAre;

class StartupTest : public progtest::ProgramTest {};

// What the trace shows, after "alarm 2", when start-up gets past the exit list but no main window
// comes up; those runs still end with code 0.
const std::string kBeepBox2 = "box \"\" \"Message Box Test Message\" 64";

// Each row makes one start-up step fail. Without a message queue no message box can be shown, so
// the first two rows expect just a tone; from DosExitList on, an alarm and a box.
TEST_F(StartupTest, EachFailureShowsItsSignAndEndsWithItsCode) {
    struct Case {
        const char* name;
        qpm::win::FailureSwitches win;
        bool exitList;
        int exitCode;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"WinInitialize", {.initialize = true}, false, 1, {"tone 60 100"}},
        {"WinCreateMsgQueue", {.createMsgQueue = true}, false, 1, {"tone 60 100"}},
        {"DosExitList",
         {},
         true,
         1,
         {"alarm 2", "box \"\" \"Cannot load Exit List processor.\" 64"}},
        {"WinRegisterClass", {.registerClass = true}, false, 0, {"alarm 2", kBeepBox2}},
        {"WinCreateStdWindow", {.createWindow = true}, false, 0, {"alarm 2", kBeepBox2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one test, so each starts from reset window services and assigns both sets
        // of switches again: exitList = false in the fourth row undoes the failure set by the
        // third.
        qpm::win::resetWindowServices();
        qpm::win::setFailureSwitches(c.win);
        qpm::dos::setFailureSwitches({.exitList = c.exitList});
        // Drops what was recorded before this run, so the second take() compares this run's events
        // alone.
        fe.take();
        EXPECT_EQ(run(), c.exitCode);
        EXPECT_EQ(fe.take(), c.seen);
    }
}

TEST_F(StartupTest, WithoutStringOneNoWindowAppears) {
    const qpm::res::Bundle& program = QvProgramResources();
    // The initializers are positional: the empty first one replaces the strings, and the rest must
    // keep the order of the bundle's members.
    const qpm::res::Bundle noStrings{{},
                                     program.messages,
                                     program.menus,
                                     program.acceleratorTables,
                                     program.icons,
                                     program.dialogs};
    qpm::win::setModuleResources(&noStrings);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(fe.events, ElementsAre("alarm 2", kBeepBox2));
}

TEST_F(StartupTest, ClosingTheMainWindowEndsWithCodeZeroAndLeavesThePortOpen) {
    // These calls queue gestures that run() plays later. Ending with close() makes "> close" the
    // last event, where a script without it ends in "out of gestures".
    menu(IDM_PORT_SELECTION);
    click(IDC_COM3);
    click(DID_OK);
    close();
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(events(), ElementsAre("window \"\"", "invalidate 0 0 640 400", "> menu 1000",
                                      "dialog 100 \"Comm Selection\"", "> click 103", "> click 1",
                                      "open COM3 rc=0", "dismiss 100 1", "> close"));
    // The title is checked apart because events() leaves it out, and after run() because the
    // expected text needs the frame handle.
    EXPECT_TRUE(fe.saw("title " + std::to_string(hwndMainFrame) +
                       " \"IOCTL Commands for Serial Device Control\""));
    EXPECT_NE(HandleComm, 0u); // released with the process, not by the program
}

TEST_F(StartupTest, MainWindowIsTheStandardFrameWithMenuAndAcceleratorsOne) {
    // The window has to be inspected while the program runs. A failed ASSERT leaves just this
    // lambda, so run() still finishes.
    during([] {
        const auto main = qpm::win::mainWindow();
        ASSERT_TRUE(main);
        EXPECT_EQ(main->title, "IOCTL Commands for Serial Device Control");
        EXPECT_EQ(main->frameFlags, FCF_STANDARD);
        ASSERT_NE(main->menu, nullptr);
        EXPECT_EQ(main->menu->id, 1);
        ASSERT_NE(main->accelerators, nullptr);
        EXPECT_EQ(main->accelerators->id, 1);
        ASSERT_NE(main->icon, nullptr);
        EXPECT_EQ(main->client, hwndMain);
        EXPECT_EQ(main->frame, hwndMainFrame);
    });
    EXPECT_EQ(run(), 0);
}

TEST_F(StartupTest, PaintFillsTheUpdateRectangleBlue) {
    FakeSurface surface;
    during([&surface] { qpm::win::gestures::paint(hwndMain, surface, RECTL{3, 4, 50, 60}); });
    EXPECT_EQ(run(), 0);
    // The rectangle comes back in RECTL order, followed by the colour, 1 for blue.
    EXPECT_THAT(surface.fills, ElementsAre("fill 3 4 50 60 1"));
}

} // namespace
