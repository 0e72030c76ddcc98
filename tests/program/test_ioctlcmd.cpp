// Command dispatch: which commands open which dialog, what opens nothing, and the refusal of
// every device dialog while no port is open.
#include "program/program_fixture.h"

#include "extern.h"
#include "protype.h"
#include "quorvel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Commands reach the dispatcher through menu choices, accelerator keys or direct calls to
// MainCommand, and the tests check the recorded events and the dialog id left in sIdDlg. No test
// here opens a port, so a device command can get no further than its refusal. The direct calls sit
// inside during(), which makes them run in turn once run() has started the program.
extern const qpm::res::Bundle& QvProgramResources();

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Command {
    USHORT command;
    USHORT dialog;
};

// Every device command and its dialog.
constexpr Command kDeviceCommands[] = {
    {1011, 150},  {1012, 250},  {1013, 300},  {1014, 350},  {1015, 1300}, {1021, 400},
    {1022, 450},  {1023, 500},  {1031, 550},  {1032, 600},  {1040, 650},  {1051, 750},
    {1052, 800},  {1053, 850},  {1054, 900},  {1060, 1000}, {1071, 950},  {1072, 1050},
    {1073, 1100}, {1074, 1150}, {1075, 1200}, {1076, 1250},
};

// Looks the id up in the program's resources, which decides the outcome the refusal test expects
// for a command.
bool templateExists(USHORT dialog) {
    const auto& dialogs = QvProgramResources().dialogs;
    return std::ranges::any_of(dialogs, [dialog](const auto& d) { return d.id == dialog; });
}

class MainCommandTest : public progtest::ProgramTest {};

// A dialog whose template is in the resources must have its row; the rest wait for theirs.
TEST_F(MainCommandTest, NoPortOpenEveryDeviceCommandBeepsShowsMessageFiveAndNoDialog) {
    for (const Command& c : kDeviceCommands) {
        SCOPED_TRACE(c.command);
        during([this, c] {
            // Empties the record, so that the next take() returns only what this one command
            // caused.
            fe.take();
            MainCommand(MPFROMSHORT(c.command), MPFROM2SHORT(CMDSRC_MENU, FALSE));
            if (templateExists(c.dialog)) {
                // For 1011 the last line is "dismiss 150 1" with no "dialog 150" line before it:
                // the dialog ends before it is ever shown.
                EXPECT_THAT(fe.take(),
                            ElementsAre("alarm 2", "box \"\" \"No Comm Port has been selected\" 64",
                                        "dismiss " + std::to_string(c.dialog) + " 1"));
                // The id is stored even though the dialog was refused.
                EXPECT_EQ(sIdDlg, static_cast<SHORT>(c.dialog));
            } else {
                // Without a template the command is silent: no alarm and no message box either.
                EXPECT_THAT(fe.take(), IsEmpty());
            }
        });
    }
    EXPECT_EQ(run(), 0);
}

// This dialog must open with no port selected, or a first port could never be chosen. Its id is
// still in sIdDlg after CANCEL has closed it.
TEST_F(MainCommandTest, PortSelectionAlwaysOpensItsDialog) {
    menu(IDM_PORT_SELECTION);
    click(DID_CANCEL);
    during([] { EXPECT_EQ(sIdDlg, IDD_COMSEL); });
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> menu 1000"),
                ElementsAre("> menu 1000", "dialog 100 \"Comm Selection\"", "> click 2",
                            "dismiss 100 1", "out of gestures"));
}

TEST_F(MainCommandTest, SubmenusAndAcceleratorsOpenNothing) {
    for (const USHORT id : {1010, 1020, 1030, 1050, 1070}) {
        menu(id);
    }
    using qpm::res::VirtualKey;
    key({VirtualKey::F3, qpm::res::kNoModifier}, "F3");
    key({VirtualKey::Backspace, qpm::res::kAlt}, "Alt+Backspace");
    key({VirtualKey::Delete, qpm::res::kShift}, "Shift+Delete");
    during([] {
        // What the accelerators send, and ids no row has.
        for (const USHORT id : {1070, 0, 1, 1001, 9999}) {
            // These calls leave no line of their own, so any dialog, alarm or box they caused
            // would show between the last key and "out of gestures" in the trace below.
            MainCommand(MPFROMSHORT(id), MPVOID);
        }
    });
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> menu 1010"),
                ElementsAre("> menu 1010", "> menu 1020", "> menu 1030", "> menu 1050",
                            "> menu 1070", "> key F3", "> key Alt+Backspace", "> key Shift+Delete",
                            "out of gestures"));
}

} // namespace
