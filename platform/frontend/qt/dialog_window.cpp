/*
 * Builds a modal dialog from the manager's view of it and turns the operator's input into gestures
 * for the manager. The constructor creates and places the controls, names them, boxes the radio
 * groups and then sets the title, which fixes the final size and positions. From then on key and
 * mouse events pass through the event filter, which looks up the control in parts_ and either
 * relays a gesture or lets the widget see the event. The manager's answers come back through
 * refresh, focusControl and setTitle.
 */
#include "frontend/qt/dialog_window.h"

#include "frontend/qt/accessibility.h"
#include "frontend/qt/control_labels.h"
#include "frontend/qt/dialog_units.h"
#include "frontend/qt/key_map.h"
#include "frontend/qt/resource_text.h"
#include "frontend/qt/title_bar.h"
#include "qpm/pmwin.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include <algorithm>

namespace qpm::qtfe {

namespace {

Qt::WindowFlags frameFlagsOf(std::uint32_t fcf) {
    // Qt::CustomizeWindowHint turns off Qt's default decorations, so a title, system menu or close
    // button shows only when its frame flag asks for it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (fcf & FCF_TITLEBAR) {
        flags |= Qt::WindowTitleHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if (fcf & FCF_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

} // namespace

DialogWindow::DialogWindow(const win::DialogView& view, GestureRelay& relay, QWidget* owner)
    : QDialog(owner), relay_(relay), hwnd_(view.hwnd), templateId_(view.id) {
    setObjectName(QStringLiteral("dialog-%1").arg(view.id));
    setWindowFlags(frameFlagsOf(view.frameFlags));
    setModal(true);
    // Neither Tab nor a click may bring the focus here; focusControl still can, since setFocus
    // does not heed the policy.
    setFocusPolicy(Qt::NoFocus);
    // The dialog filters its own events too, so keys still reach the manager while no control has
    // the focus.
    installEventFilter(this);

    const DialogUnits units(fontMetrics());
    layoutSize_ = units.toPixels(view.box.cx, view.box.cy);
    for (const win::ControlView& control : view.controls) {
        std::unique_ptr<ManagedControl> made = makeControl(control, relay_, this);
        if (made == nullptr) {
            // A control without a widget gets no entry, so control() returns null for its id.
            continue;
        }
        QWidget& widget = made->widget();
        const QRect box = units.toPixels(control.box);
        widget.setGeometry(box);
        made->present(control); // again, now that it has its size
        parts_[&widget] = made.get();
        widget.installEventFilter(this);
        // Mouse and key events arrive at the innermost widget, so each part leads back to the
        // control that owns it.
        for (QWidget* part : widget.findChildren<QWidget*>()) {
            parts_[part] = made.get();
            part->installEventFilter(this);
        }
        // Moving the pointer leaves the control where it is, so the raw pointers in parts_ stay
        // valid, also when the vector grows.
        controls_.push_back(Entry{control.id, std::move(made), box});
    }
    nameControls(view);
    // This must come before setTitle, which moves the boxes and places their buttons relative to
    // them.
    groupRadioButtons(view);
    setTitle(fromResource(view.title));
    // Centring has to wait until setTitle has fixed the size.
    if (owner != nullptr) {
        move(owner->geometry().center() - rect().center());
    }
}

DialogWindow::~DialogWindow() {
    // The controls go before the dialog's own teardown, which would otherwise still filter
    // their events.
    removeEventFilter(this);
    // These pointers do not own the controls, so they go first; a lookup during the teardown then
    // finds nothing.
    parts_.clear();
    controls_.clear();
}

void DialogWindow::setTitle(const QString& title) {
    setWindowTitle(title);
    const int width = std::max(layoutSize_.width(), titleBarWidth(title, font()));
    // With a layout 300 wide and a title needing 340, the shift is 20: a control at 50 in the
    // template moves to 70.
    const int shift = (width - layoutSize_.width()) / 2;
    setFixedSize(width, layoutSize_.height());
    for (Group& group : groups_) {
        group.box->move(group.place.topLeft() + QPoint(shift, 0));
    }
    for (Entry& entry : controls_) {
        // A widget's position counts from its parent. With a shift of 20, a box at 30 in the
        // template now stands at 50, so the origin is 30 and a button at 40 goes to 10 inside the
        // box, which is 60 in the dialog. Starting from the template's places keeps repeated title
        // changes from adding up.
        const QPoint origin =
            entry.group != nullptr ? entry.group->pos() - QPoint(shift, 0) : QPoint(-shift, 0);
        entry.control->widget().move(entry.box.topLeft() - origin);
    }
}

void DialogWindow::nameControls(const win::DialogView& view) {
    for (const auto& [id, label] : controlLabels(view)) {
        if (QWidget* widget = control(id)) {
            widget->setAccessibleName(fromResource(label));
        }
    }
}

// Each radio group's buttons go into a box of their own, which assistive technology reads as a
// grouping named by the group's heading. The box lies below the other controls, so that it
// covers none of them.
void DialogWindow::groupRadioButtons(const win::DialogView& view) {
    for (const RadioGroup& radios : radioGroups(view)) {
        QRect place;
        for (const Entry& entry : controls_) {
            if (std::ranges::find(radios.buttons, entry.id) != radios.buttons.end()) {
                // Uniting with the empty starting rectangle gives the other one, so the first
                // button sets the place and later ones extend it.
                place = place.united(entry.box);
            }
        }
        auto* box = new RadioGroupBox(this);
        box->setObjectName(QStringLiteral("group-%1").arg(radios.buttons.front()));
        box->setAccessibleName(fromResource(radios.heading));
        box->setFocusPolicy(Qt::NoFocus);
        box->setGeometry(place);
        for (Entry& entry : controls_) {
            if (std::ranges::find(radios.buttons, entry.id) != radios.buttons.end()) {
                entry.group = box;
                // A new parent hides the widget and resets its position, hence the move and the
                // show after it.
                entry.control->widget().setParent(box);
                entry.control->widget().move(entry.box.topLeft() - place.topLeft());
                entry.control->widget().show();
            }
        }
        groups_.push_back({box, place});
    }
    // Below every control, in template order.
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group) {
        // Each call puts its box at the very bottom, so going backwards leaves the first group
        // lowest.
        group->box->lower();
    }
}

void DialogWindow::refresh(const win::ControlView& view) {
    for (Entry& entry : controls_) {
        if (entry.id == view.id) {
            entry.control->present(view);
        }
    }
}

void DialogWindow::focusControl(std::uint16_t controlId) {
    bool onAPushButton = false;
    for (Entry& entry : controls_) {
        entry.control->showFocus(entry.id == controlId);
        onAPushButton = onAPushButton || (entry.id == controlId && entry.control->isPushButton());
    }
    // A second pass is needed because the answer is known only once all entries have been looked
    // at.
    for (Entry& entry : controls_) {
        entry.control->showEnterTarget(onAPushButton);
    }
    if (QWidget* widget = control(controlId)) {
        widget->setFocus(Qt::OtherFocusReason);
    } else {
        // With no such control the dialog itself takes the focus, so its filter goes on receiving
        // keys.
        setFocus(Qt::OtherFocusReason);
    }
}

QWidget* DialogWindow::control(std::uint16_t controlId) const {
    for (const Entry& entry : controls_) {
        if (entry.id == controlId) {
            return &entry.control->widget();
        }
    }
    return nullptr;
}

std::uint16_t DialogWindow::idOf(const ManagedControl* control) const {
    for (const Entry& entry : controls_) {
        if (entry.control.get() == control) {
            return entry.id;
        }
    }
    return 0;
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The window stays open here; whether it ends is up to what the manager makes of Esc.
    event->ignore();
    relay_.key(win::KeyPress{res::VirtualKey::Esc, res::kNoModifier});
}

ManagedControl* DialogWindow::controlOf(QObject* part) const {
    const auto it = parts_.find(part);
    return it == parts_.end() ? nullptr : it->second;
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    ManagedControl* control = controlOf(watched);
    if (control == nullptr && watched != this) {
        return QDialog::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return filterKey(control, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Mouse events on the dialog's own background have no control and go on to Qt.
        return control != nullptr && filterMouse(control, event);
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// Every key is the manager's: Tab, Esc and Enter included. Only the key press counts, so a
// button never presses itself on the release of Space.
bool DialogWindow::filterKey(ManagedControl* control, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        // Releases are swallowed, while a ShortcutOverride goes on to the widget.
        return event->type() == QEvent::KeyRelease;
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // The control is asked first, so an entry field can claim a key before it is relayed as the
    // dialog's.
    if (control != nullptr && control->takeKey(key)) {
        return true;
    }
    if (const std::optional<win::KeyPress> press = keyPressOf(key)) {
        relay_.key(*press);
    }
    // Even a key without a counterpart stops here, so Qt's own handling of Tab or Enter never runs
    // beside the manager's.
    return true;
}

bool DialogWindow::filterMouse(ManagedControl* control, QEvent* event) {
    if (!control->acceptsMouse()) {
        // The second press of a double-click arrives as MouseButtonDblClick, so it is swallowed
        // without another click.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<const QMouseEvent&>(*event).button() == Qt::LeftButton) {
            relay_.click(idOf(control));
        }
        return true;
    }
    // This applies to whichever mouse button was pressed, and returning false then lets the widget
    // handle the same press.
    if (event->type() == QEvent::MouseButtonPress && control->clickOnPress()) {
        relay_.click(idOf(control));
    }
    return false;
}

} // namespace qpm::qtfe
