// WinDlgBox: building, initialising, showing, the modal loop and its results.
#include "win_fixture.h"

#include <gmock/gmock.h>

namespace wintest {
namespace {

using ::testing::ElementsAre;
namespace gestures = qpm::win::gestures;
using qpm::res::VirtualKey;

using DialogTest = WinTest;

// The procedure is not called at all: Probe would have recorded a creation parameter otherwise.
TEST_F(DialogTest, AMissingTemplateAnswersErrorAndReportsNothing) {
    EXPECT_EQ(runDialog(999), static_cast<ULONG>(DID_ERROR));
    EXPECT_TRUE(fe.events.empty());
    EXPECT_TRUE(Probe::initParams.empty());
}

TEST_F(DialogTest, TheResultOfTheDismissalIsReturnedAndReported) {
    int created = 0;
    // The step runs when the dialog first waits for input, so the dismissal comes from inside the
    // modal loop and its value 42 is what WinDlgBox returns.
    fe.then([] { WinDismissDlg(activeHwnd(), 42); });
    EXPECT_EQ(
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, Probe::proc, NULLHANDLE, kPortsDialog, &created),
        42U);
    EXPECT_THAT(fe.events, ElementsAre("dialog 100 \"Comm Selection\"", "dismiss 100 42"));
    ASSERT_EQ(Probe::initParams.size(), 1U);
    // The address of `created` is only compared. It shows that the last argument of WinDlgBox
    // reaches the procedure unchanged.
    EXPECT_EQ(Probe::initParams[0], &created);
    EXPECT_FALSE(qpm::win::activeDialog().has_value());
}

TEST_F(DialogTest, ADialogDismissedDuringItsInitialisationIsNeverShown) {
    Probe::onInit = [](HWND hwnd) {
        // The message box still appears while the dialog itself does not, so the log has a "box"
        // entry but no "dialog" entry. The null title is logged as an empty one, and 64 is
        // MB_ICONHAND.
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "No Comm Port has been selected", nullptr, 10,
                      MB_ICONHAND);
        WinDismissDlg(hwnd, TRUE);
        return MRFROMLONG(FALSE);
    };
    EXPECT_EQ(runDialog(kPortsDialog), 1U);
    EXPECT_THAT(fe.events,
                ElementsAre("box \"\" \"No Comm Port has been selected\" 64", "dismiss 100 1"));
    EXPECT_TRUE(fe.shown.empty());
    EXPECT_TRUE(fe.gestures.empty()) << "no gesture was asked for";
}

TEST_F(DialogTest, FalseFromInitialisationPutsTheFocusOnTheFirstTabStop) {
    Probe::onInit = [](HWND hwnd) {
        // The focus goes to push button 1 first, so that the result shows who wins. FALSE tells
        // the dialog manager to place the focus itself, which overrides this choice and lands on
        // 202.
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 1));
        return MRFROMLONG(FALSE);
    };
    // Esc is queued before the dialog runs, because runDialog() returns only once the dialog has
    // ended.
    fe.then([] { gestures::key({VirtualKey::Esc}); });
    runDialog(kMixedDialog);
    ASSERT_EQ(fe.shown.size(), 1U);
    EXPECT_EQ(fe.shown[0].focusId, 202) << "the static text is no tab stop";
}

TEST_F(DialogTest, TrueFromInitialisationKeepsTheFocusTheProcedureSet) {
    Probe::onInit = [](HWND hwnd) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 1));
        return MRFROMLONG(TRUE);
    };
    fe.then([] { gestures::key({VirtualKey::Esc}); });
    runDialog(kMixedDialog);
    ASSERT_EQ(fe.shown.size(), 1U);
    EXPECT_EQ(fe.shown[0].focusId, 1);
}

TEST_F(DialogTest, WithoutATabStopNoControlGetsTheFocus) {
    fe.then([] { gestures::key({VirtualKey::Esc}); });
    runDialog(kNoTabStopDialog);
    ASSERT_EQ(fe.shown.size(), 1U);
    // A focusId of 0 stands for no focused control.
    EXPECT_EQ(fe.shown[0].focusId, 0);
}

TEST_F(DialogTest, TheShownViewFollowsTheTemplate) {
    fe.then([] { gestures::key({VirtualKey::Esc}); });
    EXPECT_EQ(runDialog(kMixedDialog), static_cast<ULONG>(DID_CANCEL));
    ASSERT_EQ(fe.shown.size(), 1U);
    const qpm::win::DialogView& view = fe.shown[0];
    EXPECT_EQ(view.title, "Mixed");
    EXPECT_EQ(view.frameFlags, FCF_TITLEBAR);
    // The indices below are places in the list, not control ids: 1 and 2 are the entry fields, 3
    // is a spin button, 5 a plain radio button and 7 an automatic one.
    ASSERT_EQ(view.controls.size(), 12U);
    const auto& entry = view.controls[1];
    EXPECT_EQ(entry.kind, qpm::res::ControlKind::EntryField);
    EXPECT_EQ(entry.text, "12");
    EXPECT_EQ(entry.textLimit, 3);
    EXPECT_FALSE(entry.readOnly);
    EXPECT_TRUE(view.controls[2].readOnly);
    const auto& spin = view.controls[3];
    EXPECT_EQ(spin.text, "") << "a spin button shows its array, empty so far";
    EXPECT_TRUE(spin.readOnly);
    EXPECT_FALSE(view.controls[5].automatic);
    EXPECT_TRUE(view.controls[7].automatic);
}

TEST_F(DialogTest, DefaultProcessingDismissesWithTheCommandId) {
    // WinDefDlgProc is the dialog's procedure here, without Probe in between. It takes the command
    // id from the low half of mp1 and dismisses with it, so 77 comes back.
    fe.then([] { WinPostMsg(activeHwnd(), WM_COMMAND, MPFROMSHORT(77), MPVOID); });
    EXPECT_EQ(
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, kPortsDialog, nullptr),
        77U);
    EXPECT_EQ(WinDefDlgProc(activeHwnd(), WM_CONTROL, MPVOID, MPVOID), nullptr);
}

TEST_F(DialogTest, NestedDialogsRunOnTopOfEachOther) {
    // Both dialogs share this callback, and the id of the active one tells them apart. The ports
    // dialog returns at once and is shown; the mixed one opens it from its own initialisation and
    // waits there for its result.
    Probe::onInit = [](HWND hwnd) {
        if (qpm::win::activeDialog()->id == kPortsDialog) {
            return MRFROMLONG(FALSE);
        }
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, hwnd, Probe::proc, NULLHANDLE, kPortsDialog, nullptr),
                  static_cast<ULONG>(DID_CANCEL));
        EXPECT_EQ(qpm::win::activeDialog()->id, kMixedDialog) << "the outer one is on top again";
        WinDismissDlg(hwnd, 5);
        return MRFROMLONG(FALSE);
    };
    // The one queued step is used by the inner dialog. The outer is dismissed while initialising,
    // so it needs no step and logs no "dialog 200" entry.
    fe.then([] {
        EXPECT_EQ(qpm::win::activeDialog()->id, kPortsDialog);
        gestures::key({VirtualKey::Esc});
    });
    EXPECT_EQ(runDialog(kMixedDialog), 5U);
    EXPECT_THAT(fe.events,
                ElementsAre("dialog 100 \"Comm Selection\"", "dismiss 100 2", "dismiss 200 5"));
}

TEST_F(DialogTest, QuitEndsTheDialogAndReachesTheMainLoop) {
    // No step is queued, so the front end reports "out of gestures" and the program is told to
    // quit. The dialog ends with DID_ERROR, logged as 65535.
    EXPECT_EQ(runDialog(kPortsDialog), static_cast<ULONG>(DID_ERROR));
    EXPECT_THAT(fe.events, ElementsAre("dialog 100 \"Comm Selection\"", "out of gestures",
                                       "dismiss 100 65535"));
    QMSG qmsg{};
    // FALSE means that WinGetMsg has met WM_QUIT. The dialog's loop must pass the quit on, or the
    // program's main loop would go on waiting after it.
    EXPECT_FALSE(WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0));
}

TEST_F(DialogTest, MessagesLeftForAnEndedDialogAreDropped) {
    fe.then([] {
        // All three gestures are made in one wait, so their messages queue up together. The click
        // on 1 leaves the dialog open, Esc ends it, and the click on 2 is still waiting at that
        // point.
        gestures::click(1);
        gestures::key({VirtualKey::Esc});
        gestures::click(2);
    });
    runDialog(kPortsDialog);
    EXPECT_THAT(Probe::messages, ElementsAre("command 1 1", "command 2 0"));
    fe.then([] { gestures::key({VirtualKey::Esc}); });
    runDialog(kPortsDialog);
    // The third entry is the Esc of the second run. Had the old click survived, the second dialog
    // would have received "command 2 1" instead.
    EXPECT_THAT(Probe::messages, ElementsAre("command 1 1", "command 2 0", "command 2 0"));
}

TEST_F(DialogTest, DestroyingAnOpenDialogEndsItThroughItsLoop) {
    // The window is destroyed from inside its own modal loop. The loop notices, ends with
    // DID_ERROR and still reports the dismissal.
    fe.then([] { EXPECT_TRUE(WinDestroyWindow(activeHwnd())); });
    EXPECT_EQ(runDialog(kPortsDialog), static_cast<ULONG>(DID_ERROR));
    EXPECT_EQ(fe.events.back(), "dismiss 100 65535");
}

TEST_F(DialogTest, AnErrorUnwindingThroughTheLoopLeavesNoDialogBehind) {
    // A type local to the test makes sure that the exception caught is the one thrown by the step.
    struct Stop {};
    fe.then([] { throw Stop{}; });
    EXPECT_THROW(runDialog(kPortsDialog), Stop);
    // Unwinding has to take the dialog off the stack of active ones. If it stayed, later gestures
    // would go to a dialog whose loop is gone.
    EXPECT_FALSE(qpm::win::activeDialog().has_value());
    EXPECT_EQ(qpm::win::gestures::click(1), qpm::win::GestureResult::kNoDialog);
    fe.then([] { qpm::win::gestures::key({VirtualKey::Esc}); });
    EXPECT_EQ(runDialog(kPortsDialog), static_cast<ULONG>(DID_CANCEL)) << "and the next one runs";
}

TEST_F(DialogTest, DismissingWhatIsNoDialogFails) {
    EXPECT_FALSE(WinDismissDlg(9999, 1));
    // The desktop is a real window handle but no dialog, unlike 9999, which stands for an unknown
    // handle.
    EXPECT_FALSE(WinDismissDlg(HWND_DESKTOP, 1));
}

TEST_F(DialogTest, FocusGoesOnlyToExistingWindows) {
    Probe::onInit = [](HWND hwnd) {
        EXPECT_EQ(WinWindowFromID(hwnd, 999), NULLHANDLE);
        // WinWindowFromID gives NULLHANDLE for an unknown id, and passing that on must fail
        // without logging a focus change. The first entry is therefore "focus 103", made before
        // the dialog is shown.
        EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 999)));
        EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 103)));
        return MRFROMLONG(TRUE);
    };
    fe.recordFocus = true;
    fe.then([] { gestures::key({VirtualKey::Esc}); });
    runDialog(kPortsDialog);
    EXPECT_EQ(fe.events.front(), "focus 103");
    EXPECT_EQ(fe.shown.at(0).focusId, 103);
}

} // namespace
} // namespace wintest
