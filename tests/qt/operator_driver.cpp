/*
 * Steps wait in a queue, and next(), which the constructor hooks into the front end, takes one off
 * per call. A step looks its widget up by number when it runs and sends it real mouse or key
 * events through QTest. Message boxes bypass the queue: a second hook records and answers each on
 * the spot. A failed lookup is reported as a test failure without stopping the run, so next()
 * still reaches its ending branch.
 */
#include "operator_driver.h"

#include <QAbstractSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace qttest {

namespace {

// A run that still has not ended after this many extra waits is stuck: stop rather than hang.
constexpr int kMostEndingCalls = 20;

// Searches by object name, e.g. "item-1011", through all descendants of the window, so items of
// closed submenus are found too.
QAction* findItem(QWidget& window, std::uint16_t itemId) {
    return window.findChild<QAction*>(QStringLiteral("item-%1").arg(itemId));
}

} // namespace

OperatorDriver::OperatorDriver(qpm::qtfe::QtFrontEnd& frontEnd) : frontEnd_(frontEnd) {
    frontEnd_.setDriver([this] { next(); });
    frontEnd_.setMessageBoxHandler([this](QMessageBox& box) {
        boxes.push_back(
            SeenBox{box.windowTitle().toStdString(), box.text().toStdString(), box.icon()});
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    });
}

// Both hooks capture this, so they must be gone before the object is; the front end has to outlive
// the driver.
OperatorDriver::~OperatorDriver() {
    frontEnd_.setDriver(nullptr);
    frontEnd_.setMessageBoxHandler(nullptr);
}

OperatorDriver& OperatorDriver::then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
}

void OperatorDriver::next() {
    if (qpm::qtfe::DialogWindow* dialog = frontEnd_.dialogWidget()) {
        // Compares with the last entry alone: a dialog that stays open over several steps is
        // listed once, and so is one reopened with no other dialog in between.
        if (dialogsSeen.empty() || dialogsSeen.back() != dialog->templateId()) {
            dialogsSeen.push_back(dialog->templateId());
        }
    }
    if (!steps_.empty()) {
        // Off the queue before it runs, so a call of next() from inside the step finds the
        // following step, not this one again.
        const std::function<void()> step = std::move(steps_.front());
        steps_.pop_front();
        step();
        return;
    }
    // Ending calls 1 to 20 try to end the run; the 21st aborts.
    if (++endingCalls_ > kMostEndingCalls) {
        std::fputs("operator driver: the program does not end\n", stderr);
        std::abort();
    }
    if (frontEnd_.dialogWidget() != nullptr) {
        pressKey(Qt::Key_Escape);
    } else if (QWidget* main = frontEnd_.mainWindowWidget()) {
        main->close();
    }
}

void OperatorDriver::chooseMenu(std::uint16_t itemId) {
    QMainWindow* main = frontEnd_.mainWindowWidget();
    QAction* action = findItem(*main, itemId);
    if (action == nullptr) {
        ADD_FAILURE() << "no menu item " << itemId;
        return;
    }
    QMenuBar* bar = main->menuBar();
    if (bar->actions().contains(action)) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        return;
    }
    // An item inside a submenu can be clicked only while that menu is showing, so an earlier step
    // must open it.
    for (QMenu* menu : main->findChildren<QMenu*>()) {
        if (menu->isVisible() && menu->actions().contains(action)) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "menu item " << itemId << " is not on screen";
}

QWidget* OperatorDriver::control(std::uint16_t controlId) const {
    qpm::qtfe::DialogWindow* dialog = frontEnd_.dialogWidget();
    return dialog == nullptr ? nullptr : dialog->control(controlId);
}

QWidget* OperatorDriver::focusedWidget() const {
    if (QWidget* focus = QApplication::focusWidget()) {
        return focus;
    }
    if (QWidget* dialog = frontEnd_.dialogWidget()) {
        return dialog;
    }
    return frontEnd_.mainWindowWidget();
}

void OperatorDriver::clickControl(std::uint16_t controlId, QPoint at) {
    QWidget* widget = control(controlId);
    if (widget == nullptr) {
        ADD_FAILURE() << "no control " << controlId << " on screen";
        return;
    }
    // A null point stands for the centre, and an explicit (0, 0) counts as null too.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// An open menu takes the keys, as Qt gives them to the open popup.
void OperatorDriver::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup != nullptr ? popup : focusedWidget(), key, modifiers);
}

void OperatorDriver::typeText(const QString& text) {
    QTest::keyClicks(focusedWidget(), text);
}

// The arrows stand at the right end of the spin button, the up arrow above the down arrow.
void OperatorDriver::clickSpinArrow(std::uint16_t controlId, bool up) {
    QWidget* widget = control(controlId);
    if (widget == nullptr) {
        ADD_FAILURE() << "no spin button " << controlId << " on screen";
        return;
    }
    const QRect box = widget->rect();
    // QRect's right() and bottom() are the last pixels inside: an 80 by 24 widget is clicked at
    // (76, 3) for up and (76, 20) for down.
    const QPoint at{box.right() - 3, up ? box.top() + 3 : box.bottom() - 3};
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

} // namespace qttest
