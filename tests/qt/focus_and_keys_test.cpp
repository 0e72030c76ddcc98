// The focus and the keyboard through the real widgets: the focus indicator is drawn on the
// control the manager says has the focus (and on a message box's button), the arrow keys move
// within radio groups of both kinds, F10 activates the menu bar and Alt+F4 closes the dialog
// or the main window without a window manager's help.
#include "tiny_dialog_fixture.h"

#include "qpm/pmwin.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qttest {
namespace {

using namespace tinytest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

std::string clicked(std::uint16_t id) {
    return "control " + std::to_string(id) + " " + std::to_string(BN_CLICKED);
}

std::string command(std::uint16_t id, int source) {
    return "command " + std::to_string(id) + " " + std::to_string(source);
}

class FocusAndKeysTest : public TinyDialogTest {
  protected:
    FocusAndKeysTest() : flashTime_(QApplication::cursorFlashTime()) {
        // A steady text cursor, so that pictures of one field taken apart in time can match.
        QApplication::setCursorFlashTime(0);
    }
    ~FocusAndKeysTest() override { QApplication::setCursorFlashTime(flashTime_); }

    QImage picture(std::uint16_t id) const { return driver.control(id)->grab().toImage(); }

    QMenuBar& menuBar() const { return *frontEnd.mainWindowWidget()->menuBar(); }
    QAction* item(std::uint16_t id) const {
        return frontEnd.mainWindowWidget()->findChild<QAction*>(QStringLiteral("item-%1").arg(id));
    }
    QMenu* menu(std::uint16_t id) const {
        return frontEnd.mainWindowWidget()->findChild<QMenu*>(QStringLiteral("menu-%1").arg(id));
    }

  private:
    int flashTime_;
};

// Every control of the mixed dialog that can have the focus, but the automatic radio button that
// an arrow would mark on arrival (it is drawn as its group's first button is).
constexpr std::uint16_t kFocusable[] = {kEntry,    kReadOnlyEntry, kSpin,  kPlainOn,
                                        kPlainOff, kAutoYes,       DID_OK, DID_CANCEL};

// The keys that take the focus round them: Tab from stop to stop (a radio group is one stop,
// arrived at on its first button while none is checked), Down within the plain group, which
// moves the focus and marks nothing.
constexpr Qt::Key kRound[] = {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Down,
                              Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab};

TEST_F(FocusAndKeysTest, TheFocusIndicatorIsDrawnOnTheControlTheManagerSaysHasIt) {
    // The pictures of every control, taken at each stop of the focus as Tab moves it round.
    struct Stop {
        std::uint16_t focus;
        std::map<std::uint16_t, QImage> pictures;
    };
    std::vector<Stop> stops;
    const auto takePictures = [this, &stops] {
        Stop stop{managerFocus(), {}};
        for (const std::uint16_t id : kFocusable) {
            stop.pictures[id] = picture(id);
        }
        stops.push_back(stop);
    };
    inDialog({});
    for (const Qt::Key key : kRound) {
        driver.then([this, takePictures, key] {
            takePictures();
            driver.pressKey(key);
        });
    }
    driver.then([takePictures] { takePictures(); });
    EXPECT_EQ(TinyProgram::run(), kExitCode);

    ASSERT_EQ(stops.size(), std::size(kRound) + 1);
    std::vector<std::uint16_t> order;
    for (const Stop& stop : stops) {
        order.push_back(stop.focus);
    }
    EXPECT_THAT(order, ElementsAre(kEntry, kReadOnlyEntry, kSpin, kPlainOn, kPlainOff, kAutoYes,
                                   DID_OK, DID_CANCEL, kEntry));
    // Each control looks one way with the focus and another without, whichever control has it
    // (a push button without it: while the focus is on no push button, since the default
    // emphasis goes to the push button with the focus).
    const auto onAPushButton = [](std::uint16_t focus) {
        return focus == DID_OK || focus == DID_CANCEL;
    };
    for (const std::uint16_t id : kFocusable) {
        const QImage* with = nullptr;
        const QImage* without = nullptr;
        for (const Stop& stop : stops) {
            if (onAPushButton(id) && stop.focus != id && onAPushButton(stop.focus)) {
                continue;
            }
            const QImage& now = stop.pictures.at(id);
            const QImage*& same = stop.focus == id ? with : without;
            if (same == nullptr) {
                same = &now;
            } else {
                EXPECT_EQ(now, *same) << "control " << id << " at the stop of " << stop.focus;
            }
        }
        ASSERT_NE(with, nullptr);
        ASSERT_NE(without, nullptr);
        EXPECT_NE(*with, *without) << "control " << id << " shows no focus";
    }
}

TEST_F(FocusAndKeysTest, TheDefaultEmphasisIsOnTheButtonEnterPresses) {
    const auto emphasis = [this] {
        return std::pair{static_cast<QPushButton*>(driver.control(DID_OK))->isDefault(),
                         static_cast<QPushButton*>(driver.control(DID_CANCEL))->isDefault()};
    };
    inDialog({[this, emphasis] {
                  EXPECT_EQ(emphasis(), std::pair(true, false)) << "the focus in the entry field";
                  driver.clickControl(DID_CANCEL);
              },
              // The click's command ends the dialog; it is opened again.
              [this] { driver.chooseMenu(kLineMenu); }, [this] { driver.chooseMenu(kDialogItem); },
              [this] {
                  for (int i = 0; i < 6; ++i) { // from the entry field to CANCEL
                      driver.pressKey(Qt::Key_Tab);
                  }
              },
              [this, emphasis] {
                  ASSERT_EQ(managerFocus(), DID_CANCEL);
                  EXPECT_EQ(emphasis(), std::pair(false, true));
                  driver.pressKey(Qt::Key_Tab);
              },
              [this, emphasis] {
                  ASSERT_EQ(managerFocus(), kEntry);
                  EXPECT_EQ(emphasis(), std::pair(true, false));
                  driver.pressKey(Qt::Key_Tab, Qt::ShiftModifier);
              },
              [this] { driver.pressKey(Qt::Key_Return); }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_THAT(TinyProgram::log, ElementsAre(command(kDialogItem, CMDSRC_MENU),
                                              command(DID_CANCEL, CMDSRC_PUSHBUTTON),
                                              command(kDialogItem, CMDSRC_MENU),
                                              command(DID_CANCEL, CMDSRC_PUSHBUTTON)));
}

TEST_F(FocusAndKeysTest, AMessageBoxShowsTheFocusOnItsButton) {
    bool drawn = false;
    frontEnd.setMessageBoxHandler([&drawn](QMessageBox& box) {
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        const QImage focused = ok->grab().toImage();
        ok->clearFocus();
        drawn = ok->grab().toImage() != focused;
        ok->click();
    });
    driver.then([this] { driver.chooseMenu(kPortItem); });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_TRUE(drawn);
}

TEST_F(FocusAndKeysTest, AltF4ClosesAMessageBoxAsEscDoes) {
    int boxes = 0;
    frontEnd.setMessageBoxHandler([&boxes](QMessageBox& box) {
        ++boxes;
        QTest::keyClick(&box, Qt::Key_F4, Qt::AltModifier);
        if (box.isVisible()) {
            ADD_FAILURE() << "the box is still open";
            box.button(QMessageBox::Ok)->click();
        }
    });
    driver.then([this] { driver.chooseMenu(kPortItem); });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_EQ(boxes, 1);
}

TEST_F(FocusAndKeysTest, ArrowKeysMoveWithinARadioGroupMarkingOnlyAutomaticButtons) {
    inDialog({[this] { driver.clickControl(kPlainOn); },
              [this] {
                  EXPECT_EQ(managerFocus(), kPlainOn);
                  driver.pressKey(Qt::Key_Down);
              },
              [this] {
                  EXPECT_EQ(managerFocus(), kPlainOff);
                  EXPECT_EQ(driver.focusedWidget(), driver.control(kPlainOff));
                  EXPECT_FALSE(checkedOnScreen(kPlainOn));
                  EXPECT_FALSE(checkedOnScreen(kPlainOff));
                  driver.pressKey(Qt::Key_Down); // past the last: round to the first
              },
              [this] {
                  EXPECT_EQ(managerFocus(), kPlainOn);
                  driver.pressKey(Qt::Key_Left);
              },
              [this] {
                  EXPECT_EQ(managerFocus(), kPlainOff);
                  driver.pressKey(Qt::Key_Right);
              },
              [this] {
                  EXPECT_EQ(managerFocus(), kPlainOn);
                  EXPECT_FALSE(checkedOnScreen(kPlainOn));
                  driver.clickControl(kAutoYes);
              },
              [this] {
                  EXPECT_TRUE(checkedOnScreen(kAutoYes));
                  driver.pressKey(Qt::Key_Down);
              },
              [this] {
                  EXPECT_EQ(managerFocus(), kAutoNo);
                  EXPECT_EQ(driver.focusedWidget(), driver.control(kAutoNo));
                  EXPECT_TRUE(checkedOnScreen(kAutoNo));
                  EXPECT_FALSE(checkedOnScreen(kAutoYes));
                  driver.pressKey(Qt::Key_Up);
              },
              [this] {
                  EXPECT_EQ(managerFocus(), kAutoYes);
                  EXPECT_TRUE(checkedOnScreen(kAutoYes));
                  EXPECT_FALSE(checkedOnScreen(kAutoNo));
                  driver.pressKey(Qt::Key_Down, Qt::ShiftModifier); // not an arrow of the group
              },
              [this] { EXPECT_EQ(managerFocus(), kAutoYes); }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    // The plain group's buttons report only the click; the arrows moved the focus alone.
    EXPECT_THAT(TinyProgram::log, Contains(clicked(kPlainOn)));
    EXPECT_THAT(TinyProgram::log, Not(Contains(clicked(kPlainOff))));
    EXPECT_THAT(TinyProgram::log, Contains(clicked(kAutoNo)));
}

TEST_F(FocusAndKeysTest, F10ActivatesTheMenuBarForTheArrowsAndEnter) {
    driver.then([this] { driver.pressKey(Qt::Key_F10); })
        .then([this] {
            EXPECT_EQ(menuBar().activeAction(), item(kPortItem));
            driver.pressKey(Qt::Key_Escape);
        })
        .then([this] {
            EXPECT_EQ(menuBar().activeAction(), nullptr);
            driver.pressKey(Qt::Key_F10);
        })
        .then([this] { driver.pressKey(Qt::Key_Right); })
        .then([this] {
            EXPECT_EQ(menuBar().activeAction(), item(kLineMenu));
            ASSERT_TRUE(menu(kLineMenu)->isVisible());
            driver.pressKey(Qt::Key_Down); // the first item of the open menu
        })
        .then([this] { driver.pressKey(Qt::Key_Return); })
        .then([this] {
            ASSERT_NE(frontEnd.dialogWidget(), nullptr);
            driver.pressKey(Qt::Key_Escape);
        })
        .then([this] { driver.pressKey(Qt::Key_F10); })
        .then([this] { driver.pressKey(Qt::Key_Return); }) // the first item is a command
        .then([this] {
            EXPECT_EQ(menuBar().activeAction(), nullptr);
            driver.pressKey(Qt::Key_F10);
        })
        .then([this] { driver.pressKey(Qt::Key_L); }) // the mnemonic of "~Line & Bits"
        .then([this] {
            EXPECT_EQ(menuBar().activeAction(), item(kLineMenu));
            EXPECT_TRUE(menu(kLineMenu)->isVisible());
            driver.pressKey(Qt::Key_Escape);
        });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_THAT(TinyProgram::log,
                ElementsAre(command(kDialogItem, CMDSRC_MENU), command(DID_CANCEL, CMDSRC_OTHER),
                            command(kPortItem, CMDSRC_MENU)));
    EXPECT_EQ(driver.boxes.size(), 1U);
}

TEST_F(FocusAndKeysTest, AltF4ClosesTheDialogAsEscDoesThenTheMainWindow) {
    inDialog({[this] { driver.pressKey(Qt::Key_F4, Qt::AltModifier); },
              [this] {
                  EXPECT_EQ(frontEnd.dialogWidget(), nullptr);
                  driver.pressKey(Qt::Key_F10);
              },
              // Alt+F4 leaves the menu bar and still closes.
              [this] { driver.pressKey(Qt::Key_F4, Qt::AltModifier); }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_EQ(driver.endingCalls(), 0) << "the keys alone ended the run";
    EXPECT_THAT(TinyProgram::log,
                ElementsAre(command(kDialogItem, CMDSRC_MENU), command(DID_CANCEL, CMDSRC_OTHER)));
}

} // namespace
} // namespace qttest
