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

// Checks what MainCommand does with a command id, judged by the trace lines it leaves and by the
// global sIdDlg. A table pairs device commands with dialogs, and each is dispatched while no port
// is open. The program's resource bundle decides the expected outcome: a refusal if the dialog's
// template is there, nothing at all if it is not. The other tests go through menus and keys, whose
// steps are queued first and played by run().
extern const qpm::res::Bundle& QvProgramResources();

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The dialog id is used twice: to look up the template and as the id expected in the dismiss line
// and in sIdDlg.
struct Command {
    USHORT command;
    USHORT dialog;
};

// Every device command and its dialog.
constexpr Command kDeviceCommands[] = {
    {IDM_SET_BIT_RATE, IDD_SETBITRATE},
    {IDM_SET_LINE_BITS, IDD_SETLINEBITS},
    {IDM_SET_EXT_BIT_RATE, IDD_SETEXTBITRATE},
    {IDM_SET_MODEM_CTL_SIGS, IDD_SETMODCTLSIGS},
    {IDM_QRY_MODEM_INP_SIGS, IDD_QRYMODINPSIGS},
    {IDM_XMT_BYTE_IMMEDIATE, IDD_XMTBYTEIMMED},
    {IDM_BEHAVE_XOFF_RECEIVED, IDD_BEHAVEXOFF},
    {IDM_BEHAVE_XON_RECEIVED, IDD_BEHAVEXON},
    {IDM_SET_BREAK_OFF, IDD_SETBRKOFF},
    {IDM_SET_BREAK_ON, IDD_SETBRKON},
    {IDM_IO_QUEUE_MANAGEMENT, IDD_QRYIOMANAG},
    {IDM_QRY_COMM_STATUS, IDD_QRYCOMMSTS},
    {IDM_QRY_XMT_DATA_STATUS, IDD_QRYXMTDATASTS},
    {IDM_QRY_COMM_ERROR, IDD_QRYCOMMERR},
    {IDM_QRY_COMM_EVENT, IDD_QRYCOMMEVT},
    {IDM_ENHANCED_MODE_PARAMS, IDD_ENHMODEPARAMS},
    {IDM_DCB_RDWR_TIMEOUT, IDD_DCBRDWRTIMEOUT},
    {IDM_DCB_FLAGS1, IDD_DCBFLAGS1},
    {IDM_DCB_FLAGS2, IDD_DCBFLAGS2},
    {IDM_DCB_FLAGS3, IDD_DCBFLAGS3},
    {IDM_DCB_ERRBRK_REPLACE, IDD_DCBERRBRKREPLACE},
    {IDM_DCB_XONXOFF_CHAR, IDD_DCBXONXOFFCHAR},
};

bool templateExists(USHORT dialog) {
    const auto& dialogs = QvProgramResources().dialogs;
    return std::ranges::any_of(dialogs, [dialog](const auto& d) { return d.id == dialog; });
}

class MainCommandTest : public progtest::ProgramTest {};

// A dialog whose template is in the resources must have its row; the rest wait for theirs.
TEST_F(MainCommandTest, NoPortOpenEveryDeviceCommandBeepsShowsMessageFiveAndNoDialog) {
    for (const Command& c : kDeviceCommands) {
        SCOPED_TRACE(c.command);
        // The row is captured by value because the step is played by run(), after the loop has
        // ended.
        during([this, c] {
            // Drops the lines recorded so far, so that the next take() holds just what this
            // command caused.
            fe.take();
            MainCommand(MPFROMSHORT(c.command), MPFROM2SHORT(CMDSRC_MENU, FALSE));
            if (templateExists(c.dialog)) {
                // There is no "dialog" line between the box and the dismissal: a refused dialog is
                // closed before it is shown.
                EXPECT_THAT(fe.take(),
                            ElementsAre("alarm 2", "box \"\" \"No Comm Port has been selected\" 64",
                                        "dismiss " + std::to_string(c.dialog) + " 1"));
                // The id is stored even when the dialog is refused.
                EXPECT_EQ(sIdDlg, static_cast<SHORT>(c.dialog));
            } else {
                EXPECT_THAT(fe.take(), IsEmpty());
            }
        });
    }
    EXPECT_EQ(run(), 0);
}

// No port is opened here, so the refusal that meets the device dialogs must not apply to this one.
TEST_F(MainCommandTest, PortSelectionAlwaysOpensItsDialog) {
    menu(IDM_PORT_SELECTION);
    click(DID_CANCEL);
    // Played after CANCEL, so sIdDlg still holds the id of a dialog that has closed.
    during([] { EXPECT_EQ(sIdDlg, IDD_COMSEL); });
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> menu 1000"),
                ElementsAre("> menu 1000", "dialog 100 \"Comm Selection\"", "> click 2",
                            "dismiss 100 1", "out of gestures"));
}

TEST_F(MainCommandTest, SubmenusAndAcceleratorsOpenNothing) {
    for (const USHORT id : {IDM_LINE_CHARACTERISTICS, IDM_MANUAL_FLOW_CONTROL, IDM_BREAK_PROCESSING,
                            IDM_POLLED_EVENTS, IDM_DEVICE_CONTROL_BLOCK}) {
        // A submenu leaves its own "> menu" line; a dialog opened by it would add a line and break
        // the list below.
        menu(id);
    }
    using qpm::res::VirtualKey;
    key({VirtualKey::F3, qpm::res::kNoModifier}, "F3");
    key({VirtualKey::Backspace, qpm::res::kAlt}, "Alt+Backspace");
    key({VirtualKey::Delete, qpm::res::kShift}, "Shift+Delete");
    during([] {
        // What the accelerators send, and ids no row has.
        for (const USHORT id : {IDM_DEVICE_CONTROL_BLOCK, 0, 1, 1001, 9999}) {
            // Calls the dispatcher directly, without a gesture. These ids must leave no line, so
            // "out of gestures" follows the last key at once.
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
