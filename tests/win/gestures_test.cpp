// What the operator's gestures do to the dialog and main window, and what they post.
#include "win_fixture.h"

#include <gmock/gmock.h>

namespace wintest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace gestures = qpm::win::gestures;
using qpm::res::VirtualKey;
using qpm::win::GestureResult;
using qpm::win::KeyPress;
using qpm::win::SpinDirection;

// The helpers for checks and focus are static so that the steps, mostly lambdas without captures,
// can call them.
class DialogGestureTest : public WinTest {
  protected:
    // Runs dialog `id`, plays `steps` one wait each, then Esc.
    void play(ULONG id, std::vector<std::function<void()>> steps) {
        // The steps are queued before the dialog starts, because runDialog() comes back only when
        // the dialog has ended. Splitting a test into several steps lets the dialog run between a
        // gesture and the check of its effect.
        for (auto& step : steps) {
            fe.then(std::move(step));
        }
        // This Esc is the "command 2 0" that closes most of the expected message lists. A test
        // whose own steps end the dialog does not get it.
        fe.then([] { gestures::key({VirtualKey::Esc}); });
        runDialog(id);
        EXPECT_FALSE(fe.saw("out of gestures"));
    }

    static bool checked(std::uint16_t id) { return control(id).checked; }
    // Dereferences the active dialog without a test, so it may be called only from a step, while a
    // dialog is open.
    static std::uint16_t focus() { return qpm::win::activeDialog()->focusId; }

    // Moves the focus as the program does, through WinSetFocus, so it posts no click and checks no
    // radio button.
    static void focusOn(std::uint16_t id) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(activeHwnd(), id));
    }
};

// Clicking 104 must clear 102 without the program's help. The second click on 104 finds it checked
// already: the state stays, yet the program is notified again, which is why "control 104 1" is
// expected twice.
TEST_F(DialogGestureTest, AutomaticRadioChecksItselfAndUnchecksItsGroup) {
    play(kPortsDialog, {[] { EXPECT_EQ(gestures::click(102), GestureResult::kOk); },
                        [] {
                            EXPECT_TRUE(checked(102));
                            gestures::click(104);
                        },
                        [] {
                            EXPECT_FALSE(checked(102));
                            EXPECT_TRUE(checked(104));
                            EXPECT_EQ(focus(), 104);
                            gestures::click(104);
                        },
                        [] { EXPECT_TRUE(checked(104)) << "a click never unchecks it"; }});
    EXPECT_THAT(Probe::messages,
                ElementsAre("control 102 1", "control 104 1", "control 104 1", "command 2 0"));
}

// A plain radio button leaves its state to the program, so a click sends the notification and
// changes neither the button nor its neighbours.
TEST_F(DialogGestureTest, PlainRadioOnlyNotifies) {
    play(kMixedDialog, {[] { gestures::click(206); },
                        [] {
                            EXPECT_FALSE(checked(206));
                            // The program checks 207 itself. That adds no entry to the expected
                            // messages, which hold only the three clicks and the final Esc.
                            WinSendDlgItemMsg(activeHwnd(), 207, BM_SETCHECK, MPFROMSHORT(1),
                                              MPVOID);
                            gestures::click(206);
                        },
                        [] {
                            EXPECT_FALSE(checked(206));
                            EXPECT_TRUE(checked(207));
                            // 208 belongs to the next group, so 207 has to keep its check.
                            gestures::click(208);
                        },
                        [] { EXPECT_TRUE(checked(207)) << "another group is left alone"; }});
    EXPECT_THAT(Probe::messages,
                ElementsAre("control 206 1", "control 206 1", "control 208 1", "command 2 0"));
}

// The three clicks share one step because button 2 ends the dialog, so a later step would find
// none. Only the button posts a command; its second number is 1 for a push button, where Esc gives
// 0.
TEST_F(DialogGestureTest, PushButtonsStaticsAndBarsOnClick) {
    play(kMixedDialog, {[] {
             gestures::click(2);
             gestures::click(201);
             gestures::click(205);
         }});
    EXPECT_THAT(Probe::messages, ElementsAre("command 2 1"));
    EXPECT_EQ(fe.shown.size(), 1U);
}

// An unknown id and an id of the wrong kind are told apart: 999 does not exist, while 202 exists
// but cannot spin. None of the refusals may reach the program, so Esc leaves the only message.
TEST_F(DialogGestureTest, ClickingTheWrongThingIsRefused) {
    play(kMixedDialog, {[] {
             EXPECT_EQ(gestures::click(999), GestureResult::kNoSuchControl);
             EXPECT_EQ(gestures::typeChar(1, 'x'), GestureResult::kWrongKind);
             EXPECT_EQ(gestures::clearText(204), GestureResult::kWrongKind);
             EXPECT_EQ(gestures::spin(202, SpinDirection::kUp), GestureResult::kWrongKind);
             EXPECT_EQ(gestures::spin(999, SpinDirection::kUp), GestureResult::kNoSuchControl);
             // A dialog is open, yet the answer is kNoMainWindow and not kDialogOpen: a missing
             // main window is reported first.
             EXPECT_EQ(gestures::menuCommand(1000), GestureResult::kNoMainWindow);
         }});
    EXPECT_THAT(Probe::messages, ElementsAre("command 2 0"));
    // The dialog is gone by now, so even ids that existed in it answer kNoDialog.
    EXPECT_EQ(gestures::click(1), GestureResult::kNoDialog);
    EXPECT_EQ(gestures::typeChar(202, 'x'), GestureResult::kNoDialog);
    EXPECT_EQ(gestures::spin(204, SpinDirection::kUp), GestureResult::kNoDialog);
}

TEST_F(DialogGestureTest, TypingKeepsWithinTheLimitAndNeverChangesAReadOnlyField) {
    play(kMixedDialog, {[] {
                            EXPECT_EQ(gestures::clearText(202), GestureResult::kOk);
                            // The field holds three characters, so 9, 8 and 7 go in while 6 and 5
                            // are refused without a notification.
                            for (char ch : std::string{"98765"}) {
                                gestures::typeChar(202, ch);
                            }
                        },
                        [] {
                            EXPECT_EQ(control(202).text, "987");
                            EXPECT_EQ(focus(), 202);
                            gestures::clearText(203);
                            gestures::typeChar(203, 'x');
                        },
                        [] {
                            EXPECT_EQ(control(203).text, "ro");
                            EXPECT_EQ(focus(), 203) << "a read-only field still takes the focus";
                            gestures::clearText(202);
                            // The second clear finds the field empty already and must not notify
                            // again.
                            gestures::clearText(202);
                            gestures::typeChar(202, '\0');
                            gestures::typeChar(202, '\n');
                        },
                        [] { EXPECT_EQ(control(202).text, ""); }});
    EXPECT_THAT(Probe::messages, ElementsAre("control 202 4", "control 202 4", "control 202 4",
                                             "control 202 4", "control 202 4", "command 2 0"))
        << "clear, three characters, clear; nothing for what was refused";
}

TEST_F(DialogGestureTest, SpinStepsWithinTheArrayWithoutWrapping) {
    Probe::onInit = [](HWND d) {
        // The array is static so that its pointers outlive this callback, whether or not the
        // control copies the strings.
        static const char* const rates[] = {"1200", "2400", "9600"};
        WinSendDlgItemMsg(d, 204, SPBM_SETARRAY, MPFROMP(rates), MPFROMSHORT(3));
        return MRFROMLONG(FALSE);
    };
    // The index starts at 0, so Down has nowhere to go; the three Ups lead to 1, to 2 and then
    // nowhere. That makes two notifications for four gestures. A wrapping Down would add a message
    // and spoil the count.
    play(kMixedDialog, {[] {
                            gestures::spin(204, SpinDirection::kDown);
                            gestures::spin(204, SpinDirection::kUp);
                            gestures::spin(204, SpinDirection::kUp);
                            gestures::spin(204, SpinDirection::kUp);
                        },
                        [] {
                            EXPECT_EQ(control(204).spinIndex, 2);
                            EXPECT_EQ(control(204).text, "9600");
                            // 210 was given no array: the gesture is accepted, but nothing changes
                            // and nothing is posted.
                            EXPECT_EQ(gestures::spin(210, SpinDirection::kUp), GestureResult::kOk);
                        }});
    EXPECT_THAT(Probe::messages, ElementsAre("control 204 525", "control 204 525", "command 2 0"));
}

// The first focus is on 202, so the first Tab already lands on 203. Seven Tabs complete the round
// back to 202, two more reach 204, and the two Shift+Tabs retrace 203 and 202.
TEST_F(DialogGestureTest, TabWalksTheTabStopsBothWaysAndWraps) {
    std::vector<std::uint16_t> order;
    // Builds one step per key press. The step keeps a reference to `order`, which is valid because
    // play() returns only after the dialog has ended.
    auto tab = [&order](std::uint8_t modifiers) {
        return [&order, modifiers] {
            gestures::key({VirtualKey::Tab, modifiers});
            order.push_back(focus());
        };
    };
    play(kMixedDialog, {tab(0), tab(0), tab(0), tab(0), tab(0), tab(0), tab(0), tab(0), tab(0),
                        tab(qpm::res::kShift), tab(qpm::res::kShift)});
    EXPECT_THAT(order, ElementsAre(203, 204, 206, 208, 1, 2, 202, 203, 204, 203, 202))
        << "the static text, the bar and spin 210 are no tab stops; a radio group is one stop";
}

// The focus starts on entry field 202, so the first Enter falls to the default button 1, whose
// command leaves the dialog open. With the focus on button 2, Enter presses that one instead and
// ends the dialog, so no "command 2 0" from Esc follows.
TEST_F(DialogGestureTest, EnterPressesTheFocusedPushButtonElseTheDefault) {
    play(kMixedDialog, {[] { gestures::key({VirtualKey::Enter}); },
                        [] {
                            WinSetFocus(HWND_DESKTOP, WinWindowFromID(activeHwnd(), 2));
                            gestures::key({VirtualKey::Enter});
                        }});
    EXPECT_THAT(Probe::messages, ElementsAre("command 1 1", "command 2 1"));
}

// Space acts as a click on whatever button has the focus: the automatic radio button 103 gets
// checked and notifies, while push button 1 posts its command.
TEST_F(DialogGestureTest, SpaceClicksTheFocusedButton) {
    play(kPortsDialog, {[] {
                            WinSetFocus(HWND_DESKTOP, WinWindowFromID(activeHwnd(), 103));
                            gestures::key({VirtualKey::Space});
                        },
                        [] {
                            EXPECT_TRUE(checked(103));
                            WinSetFocus(HWND_DESKTOP, WinWindowFromID(activeHwnd(), 1));
                            gestures::key({VirtualKey::Space});
                            gestures::key({VirtualKey::F3});
                        }});
    EXPECT_THAT(Probe::messages, ElementsAre("control 103 1", "command 1 1", "command 2 0"))
        << "F3 is nothing in a dialog";
}

// ---- The keyboard on the focused control ----------------------------------------------------

KeyPress ch(char character, std::uint8_t modifiers = 0) {
    // Characters travel without a virtual key; modifiers are still carried, as Ctrl with 'a' needs
    // them.
    return {VirtualKey::None, modifiers, character};
}

// Down from 206 goes to 207 and then wraps to 206, from where Up wraps back to 207. In the second
// group, Right, Left and Up from 208 give 209, 208 and 209 again, and each arrival checks the
// button and notifies.
TEST_F(DialogGestureTest, ArrowsMoveWithinARadioGroupAndMarkOnlyAutomaticButtons) {
    std::vector<std::string> seen;
    auto press = [&seen](VirtualKey key) {
        return [&seen, key] {
            gestures::key({key});
            // The words after the id appear only for checked buttons, so a plain button marked by
            // mistake would show up as " on" or " off".
            seen.push_back(std::to_string(focus()) + (checked(206) ? " on" : "") +
                           (checked(207) ? " off" : "") + (checked(208) ? " yes" : "") +
                           (checked(209) ? " no" : ""));
        };
    };
    play(kMixedDialog, {[] { focusOn(206); }, press(VirtualKey::Down), press(VirtualKey::Down),
                        press(VirtualKey::Up), [] { focusOn(208); }, press(VirtualKey::Right),
                        press(VirtualKey::Left), press(VirtualKey::Up)});
    EXPECT_THAT(seen, ElementsAre("207", "206", "207", "209 no", "208 yes", "209 no"))
        << "plain buttons only take the focus; the group wraps and never leaves its buttons";
    EXPECT_THAT(Probe::messages,
                ElementsAre("control 209 1", "control 208 1", "control 209 1", "command 2 0"));
}

// An arrow with Shift or Ctrl is not a move within the group: the focus stays on 102, 103 is not
// checked, and the program hears nothing but Esc.
TEST_F(DialogGestureTest, ArrowsWithModifiersOrOnALoneButtonStayPut) {
    play(kPortsDialog, {[] {
                            focusOn(102);
                            gestures::key({VirtualKey::Down, qpm::res::kShift});
                            gestures::key({VirtualKey::Down, qpm::res::kCtrl});
                        },
                        [] {
                            EXPECT_EQ(focus(), 102);
                            EXPECT_FALSE(checked(103));
                        }});
    EXPECT_THAT(Probe::messages, ElementsAre("command 2 0"));
}

TEST_F(DialogGestureTest, UpAndDownStepTheFocusedSpinButton) {
    Probe::onInit = [](HWND d) {
        static const char* const rates[] = {"1200", "2400", "9600"};
        WinSendDlgItemMsg(d, 204, SPBM_SETARRAY, MPFROMP(rates), MPFROMSHORT(3));
        return MRFROMLONG(FALSE);
    };
    // From index 0 the keys lead to 1, 2, 2 and back to 1, which is "2400". The third Up changes
    // nothing, so four keys give three notifications.
    play(kMixedDialog, {[] {
                            focusOn(204);
                            gestures::key({VirtualKey::Up});
                            gestures::key({VirtualKey::Up});
                            gestures::key({VirtualKey::Up});
                            gestures::key({VirtualKey::Down});
                        },
                        [] { EXPECT_EQ(control(204).text, "2400"); }});
    EXPECT_THAT(Probe::messages, ElementsAre("control 204 525", "control 204 525",
                                             "control 204 525", "command 2 0"));
}

TEST_F(DialogGestureTest, EditingKeysWorkAtTheCursorWithinTheLimit) {
    play(kMixedDialog, {[] {
                            EXPECT_EQ(fieldDrawn(202), "{12|")
                                << "the program's text, all selected by the first focus";
                            // Home drops the selection made by the first focus; without it the 9
                            // would replace "12" instead of going in front of it.
                            gestures::key({VirtualKey::Home});
                            gestures::key(ch('9'));
                            gestures::key(ch('8')); // past the limit of 3
                        },
                        [] {
                            EXPECT_EQ(fieldDrawn(202), "9|12");
                            // Delete turns "9|12" into "9|2", and Shift+End then selects the
                            // remaining 2.
                            gestures::key({VirtualKey::Delete});
                            gestures::key({VirtualKey::End, qpm::res::kShift});
                        },
                        [] {
                            EXPECT_EQ(fieldDrawn(202), "9{2|");
                            // With everything selected, the 4 replaces the text and the 5 follows
                            // at the cursor. typeChar() goes through the same selection as the
                            // keys do and does not empty the field first.
                            gestures::key(ch('a', qpm::res::kCtrl));
                            gestures::typeChar(202, '4');
                            gestures::typeChar(202, '5');
                        },
                        [] {
                            EXPECT_EQ(fieldDrawn(202), "45|");
                            // Selects only the 4, so the blank replaces it and the 5 stays.
                            EXPECT_EQ(gestures::selectText(202, 0, 1), GestureResult::kOk);
                            gestures::key({VirtualKey::Space});
                        },
                        [] {
                            EXPECT_EQ(fieldDrawn(202), " |5");
                            EXPECT_EQ(gestures::selectText(204, 0, 1), GestureResult::kWrongKind);
                            gestures::key({VirtualKey::Tab});
                        },
                        [] { EXPECT_EQ(focus(), 203) << "Tab is still the dialog's"; }});
    EXPECT_THAT(Probe::messages, ElementsAre("control 202 4", "control 202 4", "control 202 4",
                                             "control 202 4", "control 202 4", "command 2 0"))
        << "EN_CHANGE for 9, Delete, 4, 5 and the blank; none for refusals or moves";
}

TEST_F(DialogGestureTest, TheClipboardGoesThroughTheFrontEnd) {
    play(kMixedDialog, {[this] {
                            fe.setClipboardText("345");
                            focusOn(202);
                            // Focus given by the program selects the whole text. End drops that
                            // selection, so the paste appends to "12"; only the 3 of "345" fits
                            // the limit.
                            gestures::key({VirtualKey::End});
                            gestures::key({VirtualKey::Insert, qpm::res::kShift});
                        },
                        [this] {
                            EXPECT_EQ(fieldDrawn(202), "123|") << "a paste keeps what fits";
                            // Ctrl with a letter works in either case: a capital A here, a small
                            // one for the read-only field below.
                            gestures::key(ch('A', qpm::res::kCtrl));
                            gestures::key(ch('x', qpm::res::kCtrl));
                            EXPECT_EQ(fe.clipboardText(), "123");
                            focusOn(203);
                            gestures::key(ch('a', qpm::res::kCtrl));
                            // Shift+Delete would cut and Ctrl+V would paste, but the field is
                            // read-only, so its text and its selection must both survive. The copy
                            // that follows relies on that selection.
                            gestures::key({VirtualKey::Delete, qpm::res::kShift});
                            gestures::key(ch('v', qpm::res::kCtrl));
                        },
                        [this] {
                            EXPECT_EQ(control(202).text, "");
                            EXPECT_EQ(fieldDrawn(203), "{ro|") << "read-only: no cut, no paste";
                            gestures::key({VirtualKey::Insert, qpm::res::kCtrl});
                            EXPECT_EQ(fe.clipboardText(), "ro");
                        }});
}

// The focus is on an entry field, so the key also has to pass that field's own editing keys
// untaken before the dialog can act on it.
TEST_F(DialogGestureTest, AltF4ClosesTheDialogAsEscDoes) {
    play(kMixedDialog, {[] {
             focusOn(202);
             gestures::key({VirtualKey::F4, qpm::res::kAlt});
         }});
    EXPECT_THAT(Probe::messages, ElementsAre("command 2 0"))
        << "DID_CANCEL, which ends the dialog before the Esc that play() adds";
}

TEST_F(DialogGestureTest, TheMainWindowCannotBeUsedWhileADialogIsOpen) {
    // A real main window has to exist here, or the gestures below would answer kNoMainWindow and
    // prove nothing about the open dialog.
    WinRegisterClass(1, "Main", WinDefWindowProc, 0, 0);
    ULONG flags = FCF_STANDARD;
    HWND client = NULLHANDLE;
    WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Main", nullptr, 0, NULLHANDLE, 1,
                       &client);
    play(kPortsDialog, {[] {
             EXPECT_EQ(gestures::menuCommand(1000), GestureResult::kDialogOpen);
             EXPECT_EQ(gestures::requestClose(), GestureResult::kDialogOpen);
             EXPECT_EQ(gestures::key({VirtualKey::F3}), GestureResult::kOk) << "the dialog's key";
         }});
    EXPECT_THAT(Probe::messages, ElementsAre("command 2 0"));
}

// ---- The main window ------------------------------------------------------------------------

std::vector<std::string> commands;

// Records each command as its id and its source, taken from the low words of the two parameters,
// so "1000 2" is item 1000 chosen from the menu. Everything else, WM_CLOSE included, takes the
// default handling. A window procedure is a plain function without captures, hence the list at
// namespace scope.
MRESULT EXPENTRY recordingClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        commands.push_back(std::to_string(SHORT1FROMMP(mp1)) + " " +
                           std::to_string(SHORT1FROMMP(mp2)));
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class MainGestureTest : public WinTest {
  protected:
    MainGestureTest() {
        // The list outlives each test, so it must be emptied here or a test would see the commands
        // of the one before.
        commands.clear();
        // The class must be registered before createMain(), which names it when it creates the
        // window.
        WinRegisterClass(1, "Main", recordingClient, 0, 0);
    }
    // The frame flags decide what the tests find: FCF_STANDARD brings a menu and accelerators,
    // FCF_TITLEBAR alone brings neither. The parameter is a copy because WinCreateStdWindow wants
    // a pointer to the flags.
    void createMain(ULONG flags) {
        HWND client = NULLHANDLE;
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Main", nullptr, 0, NULLHANDLE, 1,
                           &client);
    }
    // Dispatches messages until WinGetMsg answers FALSE. Gestures post their commands, so
    // `commands` is worth checking only after this has run.
    static void drain() {
        QMSG qmsg{};
        while (WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(1, &qmsg);
        }
    }
};

// 1010 has a submenu, so choosing it succeeds without a command. 1000 and 1012 arrive in the order
// they were chosen, and the unknown 4242 is refused.
TEST_F(MainGestureTest, MenuItemsWithItemsOnlyOpenTheirSubmenu) {
    createMain(FCF_STANDARD);
    EXPECT_EQ(gestures::menuCommand(1010), GestureResult::kOk);
    EXPECT_EQ(gestures::menuCommand(1000), GestureResult::kOk);
    EXPECT_EQ(gestures::menuCommand(1012), GestureResult::kOk);
    EXPECT_EQ(gestures::menuCommand(4242), GestureResult::kNoSuchMenuItem);
    drain();
    EXPECT_THAT(commands, ElementsAre("1000 2", "1012 2"));
}

// Seven keys give only three commands. A key that matches no accelerator still returns kOk, so the
// recorded list is the real check; its second number is 3 for an accelerator, where a menu choice
// gives 2.
TEST_F(MainGestureTest, AcceleratorsNeedTheirExactModifiers) {
    createMain(FCF_STANDARD);
    const KeyPress keys[] = {
        {VirtualKey::F3, qpm::res::kNoModifier},
        {VirtualKey::F3, qpm::res::kShift},
        {VirtualKey::Backspace, qpm::res::kAlt},
        {VirtualKey::Backspace, 0},
        {VirtualKey::Delete, qpm::res::kShift},
        {VirtualKey::Esc, 0},
        {VirtualKey::Delete, qpm::res::kShift | qpm::res::kCtrl},
    };
    for (const KeyPress& k : keys) {
        EXPECT_EQ(gestures::key(k), GestureResult::kOk);
    }
    drain();
    EXPECT_THAT(commands, ElementsAre("1070 3", "1070 3", "1071 3"));
}

TEST_F(MainGestureTest, AltF4ClosesTheMainWindowAfterTheProgramsOwnKeys) {
    createMain(FCF_STANDARD);
    EXPECT_EQ(gestures::key({VirtualKey::F4}), GestureResult::kOk);
    EXPECT_EQ(gestures::key({VirtualKey::None, 0, 'x'}), GestureResult::kOk);
    EXPECT_EQ(gestures::key({VirtualKey::F4, qpm::res::kAlt}), GestureResult::kOk);
    QMSG qmsg{};
    // The queue is read by hand because drain() would dispatch WM_CLOSE without showing it. The
    // assertion stops the test when there is no message, since the lines below use it.
    ASSERT_TRUE(WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(qmsg.msg, WM_CLOSE) << "F4 alone and a character post nothing";
    WinDispatchMsg(1, &qmsg);
    EXPECT_FALSE(WinGetMsg(1, &qmsg, NULLHANDLE, 0, 0)) << "WM_CLOSE posts WM_QUIT";
    EXPECT_THAT(commands, IsEmpty());
}

TEST_F(MainGestureTest, F10AloneActivatesTheMenuBarOfAFrameThatHasOne) {
    createMain(FCF_STANDARD);
    // Discards whatever creating the window has logged, so that the checks below see only what the
    // keys cause.
    fe.take();
    for (const KeyPress& k :
         {KeyPress{VirtualKey::F10, qpm::res::kShift}, KeyPress{VirtualKey::F10, qpm::res::kAlt},
          KeyPress{VirtualKey::F9}}) {
        EXPECT_EQ(gestures::key(k), GestureResult::kOk);
    }
    EXPECT_THAT(fe.take(), IsEmpty());
    EXPECT_EQ(gestures::key({VirtualKey::F10}), GestureResult::kOk);
    EXPECT_THAT(fe.take(), ElementsAre("menu bar"));
    drain();
    EXPECT_THAT(commands, IsEmpty()) << "the program hears of no key";
}

// The key is accepted just the same; only the front end's log shows that no menu bar was
// activated.
TEST_F(MainGestureTest, F10DoesNothingWithoutAMenuBar) {
    createMain(FCF_TITLEBAR);
    fe.take();
    EXPECT_EQ(gestures::key({VirtualKey::F10}), GestureResult::kOk);
    EXPECT_THAT(fe.take(), IsEmpty());
}

TEST_F(MainGestureTest, WithoutMenuOrAcceleratorsNothingIsPosted) {
    createMain(FCF_TITLEBAR);
    // The window exists but has no menu, so the item is what is missing, not the main window.
    EXPECT_EQ(gestures::menuCommand(1000), GestureResult::kNoSuchMenuItem);
    EXPECT_EQ(gestures::key({VirtualKey::F3}), GestureResult::kOk);
    drain();
    EXPECT_THAT(commands, IsEmpty());
}

// The fixture registers the window class but creates no window, and that alone makes each gesture
// answer kNoMainWindow. The loop then checks that every result listed has a text to show.
TEST_F(MainGestureTest, WithoutAMainWindowTheGesturesAreRefused) {
    EXPECT_EQ(gestures::menuCommand(1000), GestureResult::kNoMainWindow);
    EXPECT_EQ(gestures::key({VirtualKey::F3}), GestureResult::kNoMainWindow);
    EXPECT_EQ(gestures::requestClose(), GestureResult::kNoMainWindow);
    for (auto result : {GestureResult::kOk, GestureResult::kNoDialog, GestureResult::kNoSuchControl,
                        GestureResult::kWrongKind, GestureResult::kDialogOpen,
                        GestureResult::kNoSuchMenuItem, GestureResult::kNoMainWindow}) {
        EXPECT_FALSE(qpm::win::describe(result).empty());
    }
}

} // namespace
} // namespace wintest
