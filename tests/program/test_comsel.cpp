// Port selection: the state table of opening, switching and failing, and what CANCEL leaves.
#include "program/program_fixture.h"

#include "extern.h"
#include "protype.h"
#include "quorvel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::ElementsAre;

// Line recorded when dialog 100 opens. The expected lists compare it as an exact string, so a
// change to the id or the title fails them.
const std::string kComSel = "dialog 100 \"Comm Selection\"";

// The helpers only queue gestures and probes; nothing happens until run() plays them in order. A
// value from the middle of a script must therefore be read inside during(), while plain reads of
// HandleComm or CommStruct after run() see the final state.
class ComSelTest : public progtest::ProgramTest {
  protected:
    // Opens the dialog, checks `port` (0: none) and presses OK.
    void choose(int port) {
        menu(IDM_PORT_SELECTION);
        // With 0 no button is clicked, so OK acts on whatever the dialog itself checked on
        // opening: the open port, or nothing.
        if (port != 0) {
            // The button ids are consecutive: port 3 gives 101 + 3 - 1 = 103.
            click(static_cast<std::uint16_t>(IDC_COM1 + port - 1));
        }
        click(DID_OK);
    }
    // Records which buttons are checked and where the focus is, as "checks=0100 focus=102".
    void look() {
        during([this] {
            std::string marks;
            // Ids are visited in ascending order, so the position in the string is the port:
            // "0100" means COM2.
            for (std::uint16_t id = IDC_COM1; id <= IDC_COM4; id++) {
                marks += control(id).checked ? '1' : '0';
            }
            fe.events.push_back("checks=" + marks + " focus=" + std::to_string(focus()));
        });
    }
    // Records which entries hold a handle and whether HandleComm is the open one's.
    void state() {
        during([this] {
            std::string held;
            int open = 0;
            for (int i = 0; i < COMM_PORTS; i++) {
                held += CommStruct[i].CommHandle != 0 ? '1' : '0';
                // The test for a nonzero handle matters: with no port open HandleComm is 0 and
                // would equal every empty entry, naming COM4 as open.
                if (CommStruct[i].CommHandle != 0 && CommStruct[i].CommHandle == HandleComm) {
                    open = i + 1;
                }
            }
            // "COM0 none" means HandleComm is zero; "COM0" without the suffix would mean
            // HandleComm holds a value that no entry has.
            fe.events.push_back("held=" + held + " open=COM" + std::to_string(open) +
                                (HandleComm == 0 ? " none" : ""));
        });
    }
};

TEST_F(ComSelTest, NoPortOpenShowsNothingCheckedAndOkOpensNothing) {
    menu(IDM_PORT_SELECTION);
    look();
    click(DID_OK);
    state();
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> menu 1000"),
                ElementsAre("> menu 1000", kComSel, "checks=0000 focus=1", "> click 1",
                            "dismiss 100 1", "held=0000 open=COM0 none", "out of gestures"));
}

TEST_F(ComSelTest, OpenSwitchAndReopen) {
    choose(1);
    state();
    menu(IDM_PORT_SELECTION);
    look(); // the open port checked and focused
    click(IDC_COM2);
    click(DID_OK);
    state();
    choose(0); // keeps COM2 checked: closed and opened again
    state();
    EXPECT_EQ(run(), 0);
    // The order is part of the check: the old port closes before the new one opens, and the dialog
    // is dismissed only after the open succeeds.
    EXPECT_THAT(eventsFrom("> menu 1000"),
                ElementsAre("> menu 1000", kComSel, "> click 101", "> click 1", "open COM1 rc=0",
                            "dismiss 100 1", "held=1000 open=COM1", "> menu 1000", kComSel,
                            "checks=1000 focus=101", "> click 102", "> click 1", "close COM1 rc=0",
                            "open COM2 rc=0", "dismiss 100 1", "held=0100 open=COM2", "> menu 1000",
                            kComSel, "> click 1", "close COM2 rc=0", "open COM2 rc=0",
                            "dismiss 100 1", "held=0100 open=COM2", "out of gestures"));
}

TEST_F(ComSelTest, ReopeningThePortGivesItANewHandle) {
    HFILE first = 0;
    choose(3);
    // Runs between the two openings, so it keeps the first handle before the second OK replaces
    // it.
    during([&first] { first = HandleComm; });
    choose(0);
    EXPECT_EQ(run(), 0);
    // Without this a failed first open would leave 0 here and the next comparison would pass for
    // the wrong reason.
    EXPECT_NE(first, 0u);
    EXPECT_NE(HandleComm, first);
    EXPECT_EQ(CommStruct[2].CommHandle, HandleComm);
}

// COM4 has no device: the previous port is already closed, the dialog stays open with the
// focus on OK, and OK tries the open again without a close.
TEST_F(ComSelTest, FailedOpenLeavesNoPortOpenAndTheDialogOpen) {
    choose(1);
    menu(IDM_PORT_SELECTION);
    click(IDC_COM4);
    click(DID_OK);
    look();
    state();
    // COM4 is still checked but holds no handle, so this OK produces an open and no close.
    click(DID_OK);
    click(IDC_COM3);
    click(DID_OK);
    state();
    EXPECT_EQ(run(), 0);
    // The letter N stands where a line number would, so the expected text does not depend on the
    // position of the call in comsel.cpp.
    const std::string report = "box \"Debug Message\" \"RC=110 Line=N\nFile: comsel.cpp\" 0";
    EXPECT_THAT(eventsFrom("> click 104"),
                ElementsAre("> click 104", "> click 1", "close COM1 rc=0", "open COM4 rc=110",
                            report, "checks=0001 focus=1", "held=0000 open=COM0 none", "> click 1",
                            "open COM4 rc=110", report, "> click 103", "> click 1",
                            "open COM3 rc=0", "dismiss 100 1", "held=0010 open=COM3",
                            "out of gestures"));
}

TEST_F(ComSelTest, AfterAFailedOpenDeviceDialogsRefuse) {
    choose(4);
    // The failed open left the dialog up, so it has to be dismissed before the menu is used again.
    click(DID_CANCEL);
    menu(IDM_LINE_CHARACTERISTICS);
    menu(IDM_SET_BIT_RATE);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> click 2"),
                ElementsAre("> click 2", "dismiss 100 1", "> menu 1010", "> menu 1011", "alarm 2",
                            "box \"\" \"No Comm Port has been selected\" 64", "dismiss 150 1",
                            "out of gestures"));
}

TEST_F(ComSelTest, CancelAndEscNeverOpenOrClose) {
    choose(1);
    state();
    menu(IDM_PORT_SELECTION);
    click(IDC_COM2);
    click(DID_CANCEL);
    menu(IDM_PORT_SELECTION);
    click(IDC_COM3);
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    state();
    EXPECT_EQ(run(), 0);
    // The same state line opens and ends the list, showing that neither way out touched the
    // handles.
    EXPECT_THAT(eventsFrom("held=1000 open=COM1"),
                ElementsAre("held=1000 open=COM1", "> menu 1000", kComSel, "> click 102",
                            "> click 2", "dismiss 100 1", "> menu 1000", kComSel, "> click 103",
                            "> key Esc", "dismiss 100 1", "held=1000 open=COM1",
                            "out of gestures"));
}

TEST_F(ComSelTest, FailedCloseIsReportedAndTheChosenPortStillOpens) {
    auto driver = progtest::installFakeDriver(1);
    // Makes the close of COM1 return 31; COM2 still opens with 0.
    driver->closeRc = 31;
    choose(1);
    choose(2);
    // COM1's entry is expected to be empty although its close failed, so only COM2 counts as held.
    state();
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> click 102"),
                ElementsAre("> click 102", "> click 1", "close COM1 rc=31",
                            "box \"Debug Message\" \"RC=31 Line=N\nFile: comsel.cpp\" 0",
                            "open COM2 rc=0", "dismiss 100 1", "held=0100 open=COM2",
                            "out of gestures"));
}

// Needs no run(): the names are read straight from the table, and the exact comparison would fail
// on a trailing blank such as "COM1 ".
TEST_F(ComSelTest, DeviceNamesHaveNoBlanks) {
    EXPECT_STREQ(CommStruct[0].CommName, "COM1");
    EXPECT_STREQ(CommStruct[1].CommName, "COM2");
    EXPECT_STREQ(CommStruct[2].CommName, "COM3");
    EXPECT_STREQ(CommStruct[3].CommName, "COM4");
}

} // namespace
