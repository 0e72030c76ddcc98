// The widgets of a dialog's controls. Each only shows the state the dialog manager holds and
// passes the operator's gestures back; none changes its own text, mark or position.
#pragma once

#include "frontend/qt/gesture_relay.h"
#include "win/frontend.h"

#include <QKeyEvent>
#include <QStyle>
#include <QWidget>

#include <memory>

namespace qpm::qtfe {

class ManagedControl {
  public:
    virtual ~ManagedControl() = default;

    virtual QWidget& widget() = 0;
    // Draws the control as the manager's view of it says.
    virtual void present(const win::ControlView& view) = 0;
    // A key the control turns into its own gesture (typing, spin arrows); false leaves it to
    // the dialog, which passes it to the manager as a key.
    virtual bool takeKey(const QKeyEvent& /*event*/) { return false; }
    // Whether a mouse press on the control should also reach the manager as a click (for the
    // focus) before the widget sees it; buttons report their own clicks.
    virtual bool clickOnPress() const { return false; }
    // Whether the widget may see mouse presses at all (entry fields may not: they would move
    // the cursor or paste a selection).
    virtual bool acceptsMouse() const { return true; }

    // Whether the manager says this control has the focus. The widget draws the desktop style's
    // focus indicator from this, not from Qt's own focus, which Qt shows only after a focus
    // change it made itself from the keyboard.
    void showFocus(bool focused) {
        if (focused != focusShown_) {
            focusShown_ = focused;
            widget().update();
        }
    }
    bool focusShown() const { return focusShown_; }

    // Push buttons: Enter presses the push button with the focus, else the dialog's default
    // one, and that button shows the default emphasis. Told after every move of the focus.
    virtual bool isPushButton() const { return false; }
    virtual void showEnterTarget(bool /*focusOnAPushButton*/) {}

  protected:
    // For a widget's style option: the focus state as the manager has it.
    void markFocus(QStyle::State& state) const {
        if (focusShown_) {
            state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        } else {
            state &= ~QStyle::State_HasFocus;
        }
    }

  private:
    bool focusShown_ = false;
};

std::unique_ptr<ManagedControl> makeControl(const win::ControlView& view, GestureRelay& relay,
                                            QWidget* parent);

} // namespace qpm::qtfe
