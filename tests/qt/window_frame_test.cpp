// The frames of the program's windows as a window manager gets them: every dialog of the
// program's resources wide enough for its whole title, with its controls still where the
// template puts them, centred in any extra width; a title bar with the close button only on
// dialogs and message boxes, whose size is fixed; a blank title on a message box without one.
// And details of how dialogs look: headings between rules, the spin button's arrows; and the
// texts that name the fields and radio groups for assistive technology.
#include "qt_app.h"

#include "frontend/qt/control_labels.h"
#include "frontend/qt/dialog_units.h"
#include "frontend/qt/dialog_window.h"
#include "frontend/qt/message_box.h"
#include "qpm/pmwin.h"
#include "win/resources.h"

#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

extern const qpm::res::Bundle& QvProgramResources();

namespace qttest {
namespace {

qpm::win::DialogView viewOf(const qpm::res::DialogTemplate& dialog) {
    qpm::win::DialogView view;
    view.id = dialog.id;
    view.title = std::string(dialog.title);
    view.box = dialog.box;
    view.frameFlags = dialog.frameFlags;
    for (const qpm::res::ControlTemplate& control : dialog.controls) {
        qpm::win::ControlView shown;
        shown.id = control.id;
        shown.kind = control.kind;
        shown.style = control.style;
        shown.box = control.box;
        shown.text = std::string(control.text);
        shown.textLimit = control.textLimit;
        view.controls.push_back(shown);
    }
    return view;
}

const qpm::res::DialogTemplate& programDialog(std::uint16_t id) {
    for (const qpm::res::DialogTemplate& dialog : QvProgramResources().dialogs) {
        if (dialog.id == id) {
            return dialog;
        }
    }
    ADD_FAILURE() << "the program has no dialog " << id;
    return QvProgramResources().dialogs.front();
}

// The least a title bar needs, reckoned apart from the front end's own estimate: the title in
// bold, and room at least as wide as three buttons as tall as the bold font (an icon or a
// button at one end, the close button and one more at the other).
int leastTitleBar(const QString& title, const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 3 * metrics.height();
}

class WindowFrames : public ::testing::Test {
  protected:
    WindowFrames() { application(); }

    std::unique_ptr<qpm::qtfe::DialogWindow> make(const qpm::win::DialogView& view) {
        return std::make_unique<qpm::qtfe::DialogWindow>(view, relay, nullptr);
    }
    std::unique_ptr<qpm::qtfe::DialogWindow> make(const qpm::res::DialogTemplate& dialog) {
        return make(viewOf(dialog));
    }

    qpm::qtfe::GestureRelay relay;
};

// Every control keeps its template size, and all move by the same amount: half of the width
// the dialog has beyond its template's.
void expectLayoutCentred(const qpm::qtfe::DialogWindow& window,
                         const qpm::res::DialogTemplate& dialog) {
    const qpm::qtfe::DialogUnits units(window.fontMetrics());
    const int templateWidth = units.toPixels(dialog.box.cx, dialog.box.cy).width();
    const int shift = (window.width() - templateWidth) / 2;
    for (const qpm::res::ControlTemplate& control : dialog.controls) {
        SCOPED_TRACE("control " + std::to_string(control.id));
        const QWidget* widget = window.control(control.id);
        ASSERT_NE(widget, nullptr);
        // In the dialog's coordinates: a radio button lies in the box of its group.
        const QRect placed(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        EXPECT_EQ(placed, units.toPixels(control.box).translated(shift, 0));
    }
}

TEST_F(WindowFrames, EveryDialogIsWideEnoughForItsTitleWithItsLayoutCentred) {
    int widened = 0;
    for (const qpm::res::DialogTemplate& dialog : QvProgramResources().dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(dialog.id));
        const auto window = make(dialog);
        const qpm::qtfe::DialogUnits units(window->fontMetrics());
        const QSize templateSize = units.toPixels(dialog.box.cx, dialog.box.cy);
        EXPECT_GE(window->width(), leastTitleBar(window->windowTitle(), window->font()));
        EXPECT_GE(window->width(), templateSize.width());
        EXPECT_EQ(window->height(), templateSize.height());
        expectLayoutCentred(*window, dialog);
        widened += window->width() > templateSize.width() ? 1 : 0;
    }
    // The small dialogs do need it (Comm Selection, the break and XON/XOFF dialogs ...).
    EXPECT_GE(widened, 5);
}

TEST_F(WindowFrames, ADialogWhoseTitleChangesFitsTheNewOne) {
    const qpm::res::DialogTemplate& dialog = programDialog(100); // Comm Selection, 120 units
    const auto window = make(dialog);
    const int first = window->width();
    window->setTitle(QStringLiteral("A title far longer than the Comm Selection dialog is wide"));
    EXPECT_GT(window->width(), first);
    EXPECT_GE(window->width(), leastTitleBar(window->windowTitle(), window->font()));
    expectLayoutCentred(*window, dialog);
    window->setTitle(QStringLiteral("C"));
    const qpm::qtfe::DialogUnits units(window->fontMetrics());
    EXPECT_EQ(window->width(), units.toPixels(dialog.box.cx, dialog.box.cy).width());
    expectLayoutCentred(*window, dialog);
}

TEST_F(WindowFrames, DialogsHaveAFixedSizeAndOnlyTheCloseButton) {
    for (const qpm::res::DialogTemplate& dialog : QvProgramResources().dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(dialog.id));
        const auto window = make(dialog);
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint),
                  (dialog.frameFlags & FCF_SYSMENU) != 0);
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
    }
}

TEST_F(WindowFrames, ADialogWithoutSystemMenuHasNoCloseButton) {
    qpm::res::DialogTemplate bare = programDialog(550);
    bare.frameFlags = FCF_TITLEBAR;
    const auto window = make(bare);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

struct BoxCase {
    const char* title;
    const char* text;
};

TEST_F(WindowFrames, MessageBoxesShowTheirWholeTitleWithTheCloseButtonOnly) {
    const BoxCase cases[] = {
        {"Debug Message", "x"},                         // the title is wider than the text
        {"Debug Message", "RC=31 Line=112\nFile: x.c"}, // the program's error report
        {"", "No Comm Port has been selected"},         // no title
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.text);
        QMessageBox box;
        qpm::qtfe::fillMessageBox(box, c.title, c.text, MB_ICONHAND);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const Qt::WindowFlags flags = box.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(box.minimumSize(), box.maximumSize());
        EXPECT_GE(box.width(), leastTitleBar(box.windowTitle(), box.font()));
        EXPECT_EQ(box.text(), QString::fromLatin1(c.text));
        box.hide();
    }
}

// Qt shows the application's name (the executable's) for an empty title; a box the program
// gives no title must show none.
TEST_F(WindowFrames, AMessageBoxWithoutTitleShowsABlankOne) {
    QMessageBox box;
    qpm::qtfe::fillMessageBox(box, "", "No Comm Port has been selected", MB_ICONHAND);
    EXPECT_FALSE(box.windowTitle().isEmpty());
    EXPECT_TRUE(box.windowTitle().trimmed().isEmpty());
}

using DialogLooks = WindowFrames;

// The columns where `picture` shows anything but the background in the rows of `band`,
// between the columns `from` and `to`: its first and last, or -1 for none.
std::pair<int, int> inkBetween(const QImage& picture, const QRect& band, int from, int to) {
    const QColor background = picture.pixelColor(from, band.top());
    int first = -1;
    int last = -1;
    for (int x = from; x <= to; ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            if (picture.pixelColor(x, y) != background) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// A heading between two rules (DTR Control Mode, the DMA operations) stands with even gaps to
// both, as drawn.
TEST_F(DialogLooks, HeadingsBetweenRulesHaveEvenGaps) {
    struct Heading {
        std::uint16_t dialog, leftRule, text, rightRule;
    };
    const Heading headings[] = {
        {1050, 1051, 1052, 1053}, {1000, 1013, 1014, 1015}, {1000, 1022, 1023, 1024}};
    for (const Heading& h : headings) {
        SCOPED_TRACE("heading " + std::to_string(h.text));
        const auto window = make(programDialog(h.dialog));
        const QWidget* text = window->control(h.text);
        const QWidget* left = window->control(h.leftRule);
        const QWidget* right = window->control(h.rightRule);
        ASSERT_TRUE(text != nullptr && left != nullptr && right != nullptr);
        const QImage picture = window->grab().toImage();
        const int gapFrom = left->geometry().right() + 1;
        const int gapTo = right->geometry().left() - 1;
        const auto [first, last] = inkBetween(picture, text->geometry(), gapFrom, gapTo);
        ASSERT_GE(first, 0) << "no heading drawn between the rules";
        const int leftGap = first - gapFrom;
        const int rightGap = gapTo - last;
        EXPECT_GT(leftGap, 2);
        EXPECT_NEAR(leftGap, rightGap, 2);
        // Nothing of the heading is cut off at its box's edges.
        const auto [firstInBox, lastInBox] =
            inkBetween(picture, text->geometry(), text->x(), text->geometry().right());
        EXPECT_GT(firstInBox, text->x());
        EXPECT_LT(lastInBox, text->geometry().right());
    }
}

// The extent of the dark pixels of `picture` within `area` (an arrow on a light ground).
QRect darkInk(const QImage& picture, const QRect& area) {
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (picture.pixelColor(x, y).lightness() < 128) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// At the template's height the style squeezes its spin arrows (small, cut by the rule between
// its two buttons); each is drawn as the style's spin arrow instead, as large as its button's
// part of the control's box allows, inside that box.
TEST_F(DialogLooks, SpinArrowsAreTheStylesFullSizeArrowsInsideTheBox) {
    // An item in the middle, so that both arrows can step.
    qpm::win::DialogView view = viewOf(programDialog(150));
    for (qpm::win::ControlView& control : view.controls) {
        if (control.id == 151) {
            control.spinItems = {"4800", "9600", "19200"};
            control.spinIndex = 1;
            control.text = "9600";
        }
    }
    const auto window = make(view);
    auto* spin = qobject_cast<QAbstractSpinBox*>(window->control(151));
    ASSERT_NE(spin, nullptr);
    ASSERT_LT(spin->height(), spin->sizeHint().height()) << "the template's height is not small";

    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.subControls = QStyle::SC_All;
    const QImage picture = spin->grab().toImage();
    const QRect inside = spin->rect().adjusted(1, 1, -1, -1); // within the frame's line
    for (const QStyle::SubControl part : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        SCOPED_TRACE(part == QStyle::SC_SpinBoxUp ? "up" : "down");
        const QRect button =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &option, part, spin) & inside;
        const QRect ink = darkInk(picture, button);
        ASSERT_FALSE(ink.isEmpty());
        // As wide as the button's part allows, but for a margin of two pixels each side, and
        // half as tall as wide.
        EXPECT_GE(ink.width(), button.width() - 4);
        EXPECT_GE(ink.height(), (ink.width() + 1) / 2);
    }
}

// Each field is named by the static text before it (left of it on its row, or above it in its
// column), the nearest one winning; a button without a text by the text beside it on its row; the
// one field of a dialog without a label by the dialog's title.
TEST(ControlLabels, EachFieldIsNamedByTheTextThatLabelsIt) {
    struct Case {
        std::uint16_t dialog, control;
        const char* label;
    };
    const Case cases[] = {
        {300, 306, "Select Bit Rate"},     // above it
        {300, 305, "Fraction"},            // above it, though the entry before it is nearer
        {300, 317, "Minimum Bit Rate"},    // left of it, nearer than "Fraction" above
        {300, 309, "Fraction of Minimum"}, // left of it
        {950, 951, "Write Timeout"},       // the template lists the texts after the fields
        {950, 952, "Read Timeout"},
        {1000, 1016, "Disable DMA Receive Capability"}, // a radio button without text: its row
        {150, 151, "Set Bit Rate 41h/61h"},             // no label at all: the title
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("control " + std::to_string(c.control));
        const auto labels = qpm::qtfe::controlLabels(viewOf(programDialog(c.dialog)));
        const auto it = labels.find(c.control);
        ASSERT_NE(it, labels.end());
        EXPECT_EQ(it->second, c.label);
    }
    const auto bitRate = qpm::qtfe::controlLabels(viewOf(programDialog(150)));
    EXPECT_FALSE(bitRate.contains(1)) << "a push button with a text of its own needs none";
}

TEST(ControlLabels, EachRadioGroupIsNamedByItsHeading) {
    using ::testing::ElementsAre;
    std::vector<std::string> headings;
    std::vector<std::size_t> sizes;
    for (const qpm::qtfe::RadioGroup& group : qpm::qtfe::radioGroups(viewOf(programDialog(250)))) {
        headings.push_back(group.heading);
        sizes.push_back(group.buttons.size());
    }
    EXPECT_THAT(headings, ElementsAre("Data Bits", "Parity", "Stop Bits"));
    EXPECT_THAT(sizes, ElementsAre(4U, 5U, 3U));
}

} // namespace
} // namespace qttest
