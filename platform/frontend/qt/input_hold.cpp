#include "frontend/qt/input_hold.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QKeyEvent>

#include <algorithm>
#include <memory>
#include <vector>

namespace qpm::qtfe {

namespace {

// The operator's gestures as Qt delivers them: what a key, a button, the wheel or the window
// manager's close button makes. Paints, moves, resizes, hovering, focus and activation pass: they
// reach no program code, and the windows keep up with them.
bool isGesture(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

bool isKey(const QEvent& event) {
    return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
}

// What ends a wait instead of waiting for it: Esc, as it cancels a dialog, and a window's close.
bool isCancel(const QEvent& event) {
    if (event.type() == QEvent::Close) {
        return true;
    }
    if (!isKey(event)) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier;
}

// The windows open when an input was made: a held input never goes to a window opened later (an
// error report the request brought up), which would take it for an answer it was never meant
// as.
std::vector<QPointer<QWidget>> openWindows() {
    std::vector<QPointer<QWidget>> open;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        open.emplace_back(top);
    }
    return open;
}

bool wasOpen(const std::vector<QPointer<QWidget>>& open, const QObject* receiver) {
    const QWidget* top = nullptr;
    if (const auto* widget = qobject_cast<const QWidget*>(receiver)) {
        top = widget->window();
    } else if (const auto* window = qobject_cast<const QWindow*>(receiver)) {
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (candidate->windowHandle() == window) {
                top = candidate;
            }
        }
    }
    return top != nullptr &&
           std::ranges::any_of(open, [top](const QPointer<QWidget>& w) { return w.data() == top; });
}

// The top-level widget an event was sent to: a widget's window, or the widget a native window
// shows. Null for anything else (an action, a native window of no widget).
QWidget* windowWidgetOf(QObject* receiver) {
    if (auto* widget = qobject_cast<QWidget*>(receiver)) {
        return widget->window();
    }
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == window) {
                return top;
            }
        }
    }
    return nullptr;
}

// Whether a modal window that came up meanwhile (a message box, the next dialog) now stands in
// front of the receiver, so that Qt would no longer let the gesture through to it.
bool blockedNow(QObject* receiver) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return false;
    }
    QWidget* top = windowWidgetOf(receiver);
    if (top == nullptr) {
        return true; // a menu action or shortcut of a window behind the modal one
    }
    return top != modal && !modal->isAncestorOf(top) && top->windowType() != Qt::Popup;
}

// Where a held key goes: as on the platform, a key belongs to the window that has the keyboard
// when it takes effect, if the one it was pressed in can no longer take it.
QObject* keyboardWindow() {
    QWidget* top = QApplication::activePopupWidget();
    if (top == nullptr) {
        top = QApplication::activeModalWidget();
    }
    if (top == nullptr) {
        top = QApplication::activeWindow();
    }
    if (top == nullptr) {
        return QGuiApplication::focusWindow();
    }
    // Through its native window, so that the key reaches the widget with the focus.
    return top->windowHandle() != nullptr ? static_cast<QObject*>(top->windowHandle()) : top;
}

} // namespace

InputHold::~InputHold() {
    if (holding_) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    if (busyShown_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void InputHold::begin() {
    if (holding_) {
        return;
    }
    holding_ = true;
    if (!busyShown_) {
        busyShown_ = true;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QCoreApplication::instance()->installEventFilter(this);
}

void InputHold::pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void InputHold::end() {
    if (!holding_) {
        return;
    }
    holding_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
    if (!held_.empty()) {
        QTimer::singleShot(0, this, [this] { release(); });
    }
}

void InputHold::settle() {
    cancelled_ = false;
    if (busyShown_ && !holding_) {
        busyShown_ = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

void InputHold::later(std::function<void()> action) {
    held_.push_back(std::move(action));
}

// A held event goes later to the object Qt gave it to, as long as that object still exists and
// no modal window has come up in front of it; a key that cannot go there goes to the window that
// has the keyboard then, if that window was open when the key was pressed. A click on a window
// that is gone or blocked is dropped, as Qt drops a click on a window behind a modal one.
bool InputHold::eventFilter(QObject* receiver, QEvent* event) {
    if (!holding_ || !isGesture(*event)) {
        return false;
    }
    if (isCancel(*event)) {
        cancelled_ = true;
        event->ignore(); // a window asked to close stays open: the program decides later
        return true;
    }
    std::shared_ptr<QEvent> copy(event->clone());
    later([target = QPointer<QObject>(receiver), copy, open = openWindows()] {
        QObject* to = target;
        if (to == nullptr || blockedNow(to)) {
            to = isKey(*copy) ? keyboardWindow() : nullptr;
            if (to != nullptr && !wasOpen(open, to)) {
                to = nullptr;
            }
        }
        if (to != nullptr) {
            copy->setAccepted(true);
            QCoreApplication::sendEvent(to, copy.get());
        }
    });
    return true;
}

// Stops as soon as another slow request holds input again; its end carries on from there.
void InputHold::release() {
    while (!holding_ && !held_.empty()) {
        const std::function<void()> action = std::move(held_.front());
        held_.pop_front();
        action();
    }
}

} // namespace qpm::qtfe
