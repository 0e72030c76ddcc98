// Plays an operator on the real widgets of the Qt front end: each time the program waits for
// input, the next step runs (a mouse click, key presses ...). When the steps are used up it
// presses Esc in an open dialog and then closes the main window, so every run ends.
#pragma once

#include "frontend/qt/qt_front_end.h"

#include <QMessageBox>
#include <QTest>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qttest {

struct SeenBox {
    std::string title;
    std::string text;
    QMessageBox::Icon icon;
};

class OperatorDriver {
  public:
    explicit OperatorDriver(qpm::qtfe::QtFrontEnd& frontEnd);
    ~OperatorDriver();
    OperatorDriver(const OperatorDriver&) = delete;
    OperatorDriver& operator=(const OperatorDriver&) = delete;

    // Queues a step; returns *this to chain.
    OperatorDriver& then(std::function<void()> step);

    // Gestures on the real widgets.
    void chooseMenu(std::uint16_t itemId); // a menu bar item, or an item of an open submenu
    void clickControl(std::uint16_t controlId, QPoint at = {});
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void typeText(const QString& text); // at the focused widget
    void clickSpinArrow(std::uint16_t controlId, bool up);

    // Whether every queued step has run (a run that ends early skips the checks in its steps).
    bool allStepsRan() const { return steps_.empty(); }
    // How often the driver had to end the run itself (Esc, closing the main window).
    int endingCalls() const { return endingCalls_; }

    QWidget* control(std::uint16_t controlId) const;
    QWidget* focusedWidget() const;

    std::vector<SeenBox> boxes;             // every message box shown, answered with OK
    std::vector<std::uint16_t> dialogsSeen; // each dialog that was on screen while a step ran

  private:
    void next();

    qpm::qtfe::QtFrontEnd& frontEnd_;
    std::deque<std::function<void()>> steps_;
    int endingCalls_ = 0;
};

} // namespace qttest
