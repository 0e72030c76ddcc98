// Editing an entry field through the real widget: keys, the clipboard and the mouse reach the
// dialog manager, which decides within the field's limit and read-only state, and the widget
// shows the text, cursor and selection the manager then holds.
//
// A field is written as its text with `|` at the cursor and `{` at the other end of the
// selection: "{12|" has all of "12" selected with the cursor at the end.
#include "tiny_dialog_fixture.h"

#include "qpm/pmwin.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qttest {
namespace {

using namespace tinytest;
using ::testing::Contains;
using ::testing::Not;

// The loop runs one step past the last character so that a mark after the text is still written.
// For "12" with cursor 2 and anchor 0 it writes `{` before '1' and `|` after '2', giving "{12|".
// Equal cursor and anchor mean no selection, so only `|` appears.
std::string drawn(const std::string& text, std::size_t cursor, std::size_t anchor) {
    std::string out;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (anchor != cursor && i == anchor) {
            out.push_back('{');
        }
        if (i == cursor) {
            out.push_back('|');
        }
        if (i < text.size()) {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string drawnByManager(std::uint16_t id) {
    const qpm::win::ControlView field = TinyDialogTest::view(id);
    return drawn(field.text, field.cursor, field.anchor);
}

// QLineEdit does not give the anchor itself, so it is worked out from the selection's ends and the
// cursor. The cast is unchecked: the caller must pass a line edit.
std::string drawnOnScreen(QWidget* widget) {
    const auto* field = static_cast<QLineEdit*>(widget);
    const auto cursor = static_cast<std::size_t>(field->cursorPosition());
    std::size_t anchor = cursor;
    // Without a selection selectionStart() answers -1, which must not reach the unsigned cast; the
    // anchor then stays at the cursor.
    if (field->hasSelectedText()) {
        const auto start = static_cast<std::size_t>(field->selectionStart());
        const auto end = start + static_cast<std::size_t>(field->selectedText().size());
        // The cursor sits at one end of the selection, so the anchor is the other. With all of
        // "12" selected and the cursor at 0, start is 0 and end is 2, so the anchor is 2 and the
        // field is drawn "|12{".
        anchor = cursor == start ? end : start;
    }
    // Qt counts positions in UTF-16 units and drawn() in bytes. The two agree for ASCII text,
    // which is all that the expected values hold.
    return drawn(field->text().toStdString(), cursor, anchor);
}

// One stroke: a key with its modifiers as Qt writes it ("Shift+Home", "Ctrl+V"), or, after
// '=', text typed one character at a time.
void strike(OperatorDriver& driver, const std::string& stroke) {
    if (stroke.starts_with('=')) {
        // QTest types only ASCII; a character beyond it comes as a keyboard would send it.
        for (const QChar ch : QString::fromUtf8(stroke.substr(1))) {
            if (ch.unicode() < 0x80) {
                driver.typeText(QString(ch));
            } else {
                // The key code is the upper-case letter's code point: "é" (U+00E9) goes out as key
                // 0xC9 with the text "é".
                QTest::sendKeyEvent(QTest::Click, driver.focusedWidget(),
                                    static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch),
                                    Qt::NoModifier);
            }
        }
        return;
    }
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(stroke));
    // Only the first combination is sent, so a stroke must hold exactly one. A failure here leaves
    // this function alone; the caller goes on with its next stroke.
    ASSERT_EQ(sequence.count(), 1) << stroke;
    const QKeyCombination combination = sequence[0];
    driver.pressKey(combination.key(), combination.keyboardModifiers());
}

// The strokes are played from the state the dialog opens in, and `expected` is compared with both
// the manager's field and the widget.
struct EditCase {
    const char* name;
    std::uint16_t field; // kEntry ("12", limit 3), or kReadOnlyEntry ("ro") a Tab away from it
    const char* clipboardBefore;
    std::vector<std::string> strokes;
    const char* expected;
    // Equal to clipboardBefore in the cases that neither copy nor cut, which shows that the keys
    // left the clipboard alone.
    const char* clipboardAfter;
    bool changed; // the dialog was told of a change (EN_CHANGE)
};

// GoogleTest finds this by its name and argument type, and so prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class EntryEditingTest : public TinyDialogTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EntryEditingTest, TheWidgetShowsWhatTheManagerMadeOfTheKeys) {
    const EditCase& c = GetParam();
    // The clipboard belongs to the whole application, so each case sets it first; otherwise text
    // copied by an earlier case would still be there.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboardBefore));
    // This only queues the step; it plays once run() below has the program waiting for input. The
    // case is captured by value.
    inDialog({[this, c] {
        ASSERT_EQ(managerFocus(), kEntry);
        for (const std::string& stroke : c.strokes) {
            strike(driver, stroke);
        }
    }});
    // The checks are a step of their own, so the program has come back to wait for input after the
    // last stroke before the field is compared.
    driver.then([this, c] {
        EXPECT_EQ(managerFocus(), c.field);
        EXPECT_EQ(drawnByManager(c.field), c.expected);
        EXPECT_EQ(drawnOnScreen(driver.control(c.field)), c.expected);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.clipboardAfter);
    });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    // The log's line for a notification: the control's id, then the code. Contains compares whole
    // lines, so another control's change does not count.
    const std::string change =
        "control " + std::to_string(c.field) + " " + std::to_string(EN_CHANGE);
    if (c.changed) {
        EXPECT_THAT(TinyProgram::log, Contains(change));
    } else {
        EXPECT_THAT(TinyProgram::log, Not(Contains(change)));
    }
}

// A case that means to insert starts with Home or End, because the opening selection would be
// replaced. The limit of 3 decides several results: "=34" at the start of "12" takes the 3 and
// refuses the 4, giving "3|12", and pasting "12" at the end has room for one character, giving
// "121|". Pasting "é9", a tab and "8" over the selection drops the "é" and the tab, leaving "98|".
const EditCase kEditCases[] = {
    {"TheFirstFocusSelectsTheWholeText", kEntry, "", {}, "{12|", "", false},
    {"TypingAfterTheFirstFocusReplaces", kEntry, "", {"=7"}, "7|", "", true},
    {"TypingAfterTabReplaces", kEntry, "", {"Tab", "Shift+Tab", "=45"}, "45|", "", true},
    {"HomeThenTypingInsertsAtTheStart", kEntry, "", {"Home", "=9"}, "9|12", "", true},
    {"DeleteErasesAfterTheCursor", kEntry, "", {"End", "Left", "Delete"}, "1|", "", true},
    {"BackspaceErasesBeforeTheCursor", kEntry, "", {"End", "Left", "Backspace"}, "|2", "", true},
    {"BackspaceAtTheStartErasesNothing", kEntry, "", {"Home", "Backspace"}, "|12", "", false},
    {"ShiftHomeSelectsAndTypingReplaces", kEntry, "", {"End", "Shift+Home", "=7"}, "7|", "", true},
    {"CtrlASelectsAllSoANewValueReplacesIt", kEntry, "", {"Ctrl+A", "=100"}, "100|", "", true},
    {"ShiftRightSelectsOneCharacter", kEntry, "", {"Home", "Shift+Right"}, "{1|2", "", false},
    {"RightCollapsesASelectionAtItsEnd",
     kEntry,
     "",
     {"End", "Shift+Left", "Shift+Left", "Right"},
     "12|",
     "",
     false},
    {"InsertSwitchesToOverwriting", kEntry, "", {"Insert", "Home", "=9"}, "9|2", "", true},
    {"OverwritingAtTheEndAppends", kEntry, "", {"End", "Insert", "=9"}, "129|", "", true},
    {"TypingStopsAtTheLimit", kEntry, "", {"Home", "=34"}, "3|12", "", true},
    {"CopyAndPasteKeepWhatFits",
     kEntry,
     "",
     {"Ctrl+A", "Ctrl+C", "End", "Ctrl+V"},
     "121|",
     "12",
     true},
    {"CtrlXCuts", kEntry, "", {"Ctrl+A", "Ctrl+X"}, "|", "12", true},
    {"ShiftDeleteCutsAndShiftInsertPastes",
     kEntry,
     "",
     {"Home", "Shift+End", "Shift+Delete", "Shift+Insert"},
     "12|",
     "12",
     true},
    {"CtrlInsertCopies",
     kEntry,
     "x",
     {"End", "Shift+Left", "Ctrl+Insert", "Home", "Shift+Insert"},
     "2|12",
     "2",
     true},
    {"APasteTakesOnlyPrintableSingleBytes",
     kEntry,
     "\xc3\xa9"
     "9\t8",
     {"Ctrl+A", "Ctrl+V"},
     "98|",
     "\xc3\xa9"
     "9\t8",
     true},
    {"ACharacterBeyondAsciiIsNotTyped", kEntry, "", {"Ctrl+A", "=\xc3\xa9"}, "{12|", "", false},
    {"ReadOnlyRefusesEveryChange",
     kReadOnlyEntry,
     "zz",
     {"Tab", "Ctrl+A", "=x", "Delete", "Backspace", "Ctrl+X", "Shift+Delete", "Ctrl+V",
      "Shift+Insert", "Insert", "=y"},
     "{ro|",
     "zz",
     false},
    {"ReadOnlyStillCopies", kReadOnlyEntry, "zz", {"Tab", "Ctrl+A", "Ctrl+C"}, "{ro|", "ro", false},
    {"ReadOnlyStillMovesAndSelects",
     kReadOnlyEntry,
     "",
     {"Tab", "Home", "Shift+Right"},
     "{r|o",
     "",
     false},
};

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, EntryEditingTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The x of the gap before character `at`, found from the widget's own answer.
int xOfPosition(QLineEdit& field, int at) {
    const int y = field.height() / 2;
    for (int x = 0; x < field.width(); ++x) {
        // The widget answers with the gap nearest to the point, so the first x that reaches `at`
        // is the left edge of that gap's zone. Position 0 is met at once, at x 0.
        if (field.cursorPositionAt(QPoint(x, y)) >= at) {
            return x;
        }
    }
    // Reached when no pixel answers `at` or more, as for a position beyond the text.
    return field.width() - 1;
}

class EntryMouseTest : public TinyDialogTest {
  protected:
    // The control is dereferenced unchecked, so this may be called only while the dialog is open.
    QLineEdit& field(std::uint16_t id) const {
        return *static_cast<QLineEdit*>(driver.control(id));
    }
    // Measured on the text the field holds at the moment of the call, so it is called inside the
    // step that uses the point.
    QPoint at(std::uint16_t id, int position) const {
        QLineEdit& f = field(id);
        return {xOfPosition(f, position), f.height() / 2};
    }
};

TEST_F(EntryMouseTest, AReadOnlyFieldShowsTheWindowsBackgroundAnEditableOneTheFieldColour) {
    inDialog({[this] {
                  driver.pressKey(Qt::Key_Tab,
                                  Qt::ShiftModifier); // the focus away from both fields
              },
              [this] {
                  const QWidget& dialog = *frontEnd.dialogWidget();
                  // One pixel near the right edge is sampled, counted in the image's own pixels.
                  const auto inside = [](const QImage& image) {
                      return image.pixelColor(image.width() - 4, image.height() / 2);
                  };
                  // The colours come from the dialog's own palette, so the check does not depend
                  // on a particular theme.
                  EXPECT_EQ(inside(field(kReadOnlyEntry).grab().toImage()),
                            dialog.palette().color(QPalette::Window));
                  EXPECT_EQ(inside(field(kEntry).grab().toImage()),
                            dialog.palette().color(QPalette::Base));
              }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
}

// Each step checks what the previous gesture did and then makes the next one, so the steps depend
// on their order.
TEST_F(EntryMouseTest, AClickPlacesTheCursorADragSelectsADoubleClickSelectsAll) {
    inDialog(
        {[this] {
             EXPECT_EQ(managerFocus(), kEntry);
             // The field opens as "{12|"; a plain click drops that selection and leaves "1|2".
             QTest::mouseClick(&field(kEntry), Qt::LeftButton, {}, at(kEntry, 1));
         },
         [this] {
             EXPECT_EQ(drawnByManager(kEntry), "1|2");
             EXPECT_EQ(drawnOnScreen(&field(kEntry)), "1|2");
             // The press at 0 sets the anchor and the move to 2 carries the cursor, hence "{12|".
             QTest::mousePress(&field(kEntry), Qt::LeftButton, {}, at(kEntry, 0));
             QTest::mouseMove(&field(kEntry), at(kEntry, 2));
             QTest::mouseRelease(&field(kEntry), Qt::LeftButton, {}, at(kEntry, 2));
         },
         [this] {
             EXPECT_EQ(drawnByManager(kEntry), "{12|");
             EXPECT_EQ(drawnOnScreen(&field(kEntry)), "{12|");
             QTest::mouseClick(&field(kEntry), Qt::LeftButton, {}, at(kEntry, 2));
             // The plain click before it puts cursor and anchor at 2. Shift keeps the anchor there
             // while the cursor goes to 1, so the '2' is selected backwards: "1|2{".
             QTest::mouseClick(&field(kEntry), Qt::LeftButton, Qt::ShiftModifier, at(kEntry, 1));
         },
         [this] {
             EXPECT_EQ(drawnByManager(kEntry), "1|2{");
             // The selected '2' is replaced, which turns "12" into "15".
             driver.typeText(QStringLiteral("5"));
         },
         [this] {
             EXPECT_EQ(drawnOnScreen(&field(kEntry)), "15|");
             QTest::mouseDClick(&field(kEntry), Qt::LeftButton, {}, at(kEntry, 1));
         },
         [this] {
             EXPECT_EQ(drawnByManager(kEntry), "{15|");
             EXPECT_EQ(drawnOnScreen(&field(kEntry)), "{15|");
             // A click in the read-only field gives it the focus and places its cursor.
             QTest::mouseClick(&field(kReadOnlyEntry), Qt::LeftButton, {}, at(kReadOnlyEntry, 1));
         },
         [this] {
             EXPECT_EQ(managerFocus(), kReadOnlyEntry);
             EXPECT_EQ(drawnByManager(kReadOnlyEntry), "r|o");
             driver.pressKey(Qt::Key_Tab, Qt::ShiftModifier);
         },
         [this] {
             // The selection the field had when it lost the focus shows again.
             EXPECT_EQ(managerFocus(), kEntry);
             EXPECT_EQ(drawnOnScreen(&field(kEntry)), "{15|");
         }});
    EXPECT_EQ(TinyProgram::run(), kExitCode);
}

} // namespace
} // namespace qttest
