// The Qt front end driven through its real widgets, over the window services and a small
// program: what the operator does reaches the program as the manager decides, and the widgets
// show the manager's state, not their own.
#include "tiny_dialog_fixture.h"

#include "qpm/pmwin.h"
#include "support/tiny_program.h"
#include "win/frontend.h"
#include "win/switches.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qttest {
namespace {

using namespace tinytest;

using ::testing::Contains;
using ::testing::ElementsAre;

// The fixture is used as it stands; the class only gives these tests a suite name of their own.
class QtFrontEndTest : public TinyDialogTest {};

TEST_F(QtFrontEndTest, MainWindowShowsTitleMenuIconAndBlueClientArea) {
    // Steps are queued here and carried out during TinyProgram::run(), so what they look at exists
    // only then, and anything checked on the log must come after the run.
    driver.then([this] {
        QMainWindow* main = frontEnd.mainWindowWidget();
        EXPECT_EQ(main->windowTitle(), QStringLiteral("Tiny Window"));
        QStringList items;
        for (QAction* action : main->menuBar()->actions()) {
            items << action->text();
        }
        // In Qt's menu text `&` marks the mnemonic and `&&` stands for one ampersand, so the
        // program's "~Line & Bits" must arrive as "&Line && Bits".
        EXPECT_EQ(items, (QStringList{"&Port Selection", "&Line && Bits", "&File", "&Plain"}));
        EXPECT_EQ(main->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
        const QImage client = main->centralWidget()->grab().toImage();
        // A null image has no pixels to read, so the step stops here instead of going on to the
        // colours.
        ASSERT_FALSE(client.isNull());
        // Two opposite corners are sampled, so a fill that stops short of the far edge is noticed.
        EXPECT_EQ(client.pixelColor(0, 0), QColor(Qt::blue));
        EXPECT_EQ(client.pixelColor(client.width() - 1, client.height() - 1), QColor(Qt::blue));
    });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
}

TEST_F(QtFrontEndTest, MenuItemOpensDialogAndEscDismissesIt) {
    inDialog({[this] {
        ASSERT_NE(frontEnd.dialogWidget(), nullptr);
        EXPECT_EQ(frontEnd.dialogWidget()->windowTitle(), QStringLiteral("Mixed"));
        EXPECT_TRUE(frontEnd.dialogWidget()->isModal());
        driver.pressKey(Qt::Key_Escape);
    }});
    // This step is queued behind those of the dialog, so it sees the state after Esc was handled.
    driver.then([this] { EXPECT_EQ(frontEnd.dialogWidget(), nullptr); });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    // ElementsAre compares the whole log in order: opening the dialog and cancelling it must each
    // report one command and nothing else may be logged. Esc reports its command with the source
    // CMDSRC_OTHER, not as a push button.
    EXPECT_THAT(TinyProgram::log, ElementsAre("command 1011 " + std::to_string(CMDSRC_MENU),
                                              "command 2 " + std::to_string(CMDSRC_OTHER)));
}

TEST_F(QtFrontEndTest, MenuBarItemWithEmptySubmenuIsACommand) {
    driver.then([this] { driver.chooseMenu(kPortItem); });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_THAT(TinyProgram::log, Contains("command 1000 " + std::to_string(CMDSRC_MENU)));
    // The count is asserted because the lines below index the first box.
    ASSERT_EQ(driver.boxes.size(), 1U);
    EXPECT_EQ(driver.boxes[0].title, " "); // blank: Qt would show the executable's name for ""
    EXPECT_EQ(driver.boxes[0].text, "No Comm Port has been selected");
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
}

TEST_F(QtFrontEndTest, AcceleratorKeysReachTheProgramAsCommands) {
    // Four keys are pressed but only three commands are expected: Delete counts as an accelerator
    // with Shift, and alone it must report nothing. The order of the steps is the order of the
    // commands, 1070, 1071 and 1072.
    driver.then([this] { driver.pressKey(Qt::Key_F3); })
        .then([this] { driver.pressKey(Qt::Key_Backspace, Qt::AltModifier); })
        .then([this] { driver.pressKey(Qt::Key_Delete, Qt::ShiftModifier); })
        .then([this] { driver.pressKey(Qt::Key_Delete); });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    const std::string accel = std::string(" ").append(std::to_string(CMDSRC_ACCELERATOR));
    EXPECT_THAT(TinyProgram::log, ElementsAre("command 1070" + accel, "command 1071" + accel,
                                              "command 1072" + accel));
}

TEST_F(QtFrontEndTest, RadioButtonsShowOnlyTheMarksTheManagerSets) {
    inDialog({[this] { driver.clickControl(kPlainOn); },
              [this] {
                  // The click alone must not mark a plain radio button. Qt would check it by
                  // itself, so the screen and the manager are both asked.
                  EXPECT_FALSE(checkedOnScreen(kPlainOn));
                  EXPECT_FALSE(view(kPlainOn).checked);
                  driver.clickControl(kAutoYes);
              },
              [this] {
                  EXPECT_TRUE(checkedOnScreen(kAutoYes));
                  driver.clickControl(kAutoNo);
              },
              [this] {
                  // Marking one automatic button must clear the other, on the screen as well as in
                  // the manager.
                  EXPECT_FALSE(checkedOnScreen(kAutoYes));
                  EXPECT_TRUE(checkedOnScreen(kAutoNo));
                  EXPECT_TRUE(view(kAutoNo).checked);
                  driver.clickControl(kAutoNo); // clicking the checked one keeps it checked
              },
              [this] { EXPECT_TRUE(checkedOnScreen(kAutoNo)); }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    const std::string clicked = std::string(" ").append(std::to_string(BN_CLICKED));
    EXPECT_THAT(TinyProgram::log, Contains("control 206" + clicked));
    EXPECT_THAT(TinyProgram::log, Contains("control 208" + clicked));
}

TEST_F(QtFrontEndTest, TypingStopsAtTheTextLimitAndNeverChangesAReadOnlyField) {
    inDialog({[this] { driver.clickControl(kEntry); },
              [this] {
                  EXPECT_EQ(driver.focusedWidget(), driver.control(kEntry));
                  // The field holds "12" with a limit of 3, so only the 3 fits and the 4 and 5 are
                  // dropped, giving "123". The Backspace in the next step then brings back "12",
                  // which shows that a full field can still be edited.
                  driver.typeText(QStringLiteral("345"));
              },
              [this] {
                  EXPECT_EQ(textOnScreen(kEntry), QStringLiteral("123"));
                  EXPECT_EQ(view(kEntry).text, "123");
                  driver.pressKey(Qt::Key_Backspace);
              },
              [this] {
                  EXPECT_EQ(textOnScreen(kEntry), QStringLiteral("12"));
                  driver.clickControl(kReadOnlyEntry);
              },
              [this] { driver.typeText(QStringLiteral("xy")); },
              [this] { driver.pressKey(Qt::Key_Backspace); },
              [this] {
                  // Neither the typed letters nor the Backspace may leave a trace, in the widget
                  // or in the manager.
                  EXPECT_EQ(textOnScreen(kReadOnlyEntry), QStringLiteral("ro"));
                  EXPECT_EQ(view(kReadOnlyEntry).text, "ro");
              }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_THAT(TinyProgram::log, Contains("control 202 " + std::to_string(EN_CHANGE)));
}

// The items are 1200, 2400 and 9600, with indexes 0 to 2, and the steps do not wrap. The path is
// 1200, refused down, 2400, 9600, refused up, then 2400 again.
TEST_F(QtFrontEndTest, SpinButtonStepsWithinItsItems) {
    inDialog({[this] {
                  EXPECT_EQ(textOnScreen(kSpin), QStringLiteral("1200"));
                  // False asks for the down arrow and true for the up arrow. If this step wrapped
                  // to the last item, the next one up would show 1200 instead of 2400.
                  driver.clickSpinArrow(kSpin, false); // already at the first item
              },
              [this] { driver.clickSpinArrow(kSpin, true); },
              [this] {
                  EXPECT_EQ(textOnScreen(kSpin), QStringLiteral("2400"));
                  driver.pressKey(Qt::Key_Up);
              },
              [this] { driver.clickSpinArrow(kSpin, true); }, // already at the last item
              [this] {
                  EXPECT_EQ(textOnScreen(kSpin), QStringLiteral("9600"));
                  // The index is checked beside the text, since the refused step must not move the
                  // manager past its last item either.
                  EXPECT_EQ(view(kSpin).spinIndex, 2);
                  driver.clickSpinArrow(kSpin, false);
              },
              [this] { EXPECT_EQ(textOnScreen(kSpin), QStringLiteral("2400")); }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
}

TEST_F(QtFrontEndTest, FocusKeysAreTheManagersAndEnterPressesTheDefaultButton) {
    inDialog({[this] {
                  // The dialog answered FALSE: the first tab stop has the focus.
                  EXPECT_EQ(driver.focusedWidget(), driver.control(kEntry));
                  driver.pressKey(Qt::Key_Tab);
              },
              [this] {
                  EXPECT_EQ(driver.focusedWidget(), driver.control(kReadOnlyEntry));
                  // Qt turns Shift+Tab into its own key, Key_Backtab, with Shift still held, and
                  // this form must move the focus back too.
                  driver.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
              },
              [this] {
                  EXPECT_EQ(driver.focusedWidget(), driver.control(kEntry));
                  // The focus is in an entry field, not on a button, so Enter has to find the
                  // default button. The log then shows command 1 with CMDSRC_PUSHBUTTON, as if
                  // that button had been pressed.
                  driver.pressKey(Qt::Key_Return);
              }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_THAT(TinyProgram::log, Contains("command 1 " + std::to_string(CMDSRC_PUSHBUTTON)));
}

TEST_F(QtFrontEndTest, ClosingTheDialogFromItsTitleBarIsEsc) {
    // QWidget::close() sends the widget a close event, as the title bar's button does. The program
    // must be told the same command as for Esc, 2 with CMDSRC_OTHER, so it needs no separate
    // handling of a closed window.
    inDialog({[this] { frontEnd.dialogWidget()->close(); }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_THAT(TinyProgram::log, Contains("command 2 " + std::to_string(CMDSRC_OTHER)));
}

} // namespace
} // namespace qttest
