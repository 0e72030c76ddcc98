/*
 * Carries out the window services' requests with Qt widgets: one main window, and a list of shown
 * dialogs whose last entry is the topmost. Notifications find their window by its handle and pass
 * over one that is not there. The operator's gestures come back through the relay, which
 * waitForGesture() watches while it runs the event loop. A slow request is bracketed by
 * requestRunsLong() and requestDone(), which hold input in between.
 */
#include "frontend/qt/qt_front_end.h"

#include "frontend/qt/accessibility.h"
#include "frontend/qt/button_focus.h"
#include "frontend/qt/message_box.h"
#include "frontend/qt/resource_text.h"
#include "qpm/pmwin.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

namespace qpm::qtfe {

// `app` is null when a QApplication already existed; this object then owns none.
QtFrontEnd::QtFrontEnd(std::unique_ptr<QApplication> app)
    : app_(std::move(app)), firstPaint_(FirstPaintSignal::fromEnvironment()) {
    installAccessibility();
}

// The windows go here, before any member is destroyed, so the application in app_ still exists;
// dialogs go first because they were created over the main window.
QtFrontEnd::~QtFrontEnd() {
    dialogs_.clear();
    main_.reset();
}

void QtFrontEnd::mainWindowCreated(const win::MainWindowView& view) {
    dialogs_.clear();
    main_ = std::make_unique<MainWindow>(view, relay_);
    if (firstPaint_) {
        // Closed from the event loop, once the paint that signalled is over.
        main_->clientArea()->onFirstPaint([this, signal = *firstPaint_] {
            signal.send();
            // With main_ as its context, the timer is dropped if that window is destroyed first.
            QTimer::singleShot(0, main_.get(), [this] { relay_.requestClose(); });
        });
    }
    main_->show();
}

void QtFrontEnd::windowTextChanged(HWND hwnd, std::string_view text) {
    if (main_ != nullptr && main_->frame() == hwnd) {
        main_->setWindowTitle(fromResource(text));
    } else if (DialogWindow* dialog = dialogOf(hwnd)) {
        dialog->setTitle(fromResource(text));
    }
}

void QtFrontEnd::dialogShown(const win::DialogView& view) {
    // topWindow() is asked before the new dialog joins the list, so it names the dialog below or
    // the main window.
    auto dialog = std::make_unique<DialogWindow>(view, relay_, topWindow());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->focusControl(view.focusId);
    dialogs_.push_back(std::move(dialog));
}

// A dialog dismissed during its initialisation was never shown and is not found here.
void QtFrontEnd::dialogEnded(HWND hwnd, std::uint16_t /*dialogId*/, ULONG /*result*/) {
    const auto it = std::find_if(dialogs_.begin(), dialogs_.end(),
                                 [hwnd](const auto& dialog) { return dialog->hwnd() == hwnd; });
    if (it != dialogs_.end()) {
        dialogs_.erase(it);
    }
    // The main window is activated once no dialog is left, not while another is still open.
    if (dialogs_.empty() && main_ != nullptr) {
        main_->activateWindow();
    }
}

// Controls change before their dialog is shown too (during its initialisation); the view the
// dialog is built from then already holds the change.
void QtFrontEnd::controlChanged(HWND dialog, std::uint16_t controlId) {
    DialogWindow* window = dialogOf(dialog);
    const std::optional<win::DialogView> view = win::activeDialog();
    if (window == nullptr || !view || view->hwnd != dialog) {
        return;
    }
    // The notification carries just an id, so the control's new state is read from the active
    // dialog's view.
    for (const win::ControlView& control : view->controls) {
        if (control.id == controlId) {
            window->refresh(control);
        }
    }
}

void QtFrontEnd::focusChanged(HWND dialog, std::uint16_t controlId) {
    if (DialogWindow* window = dialogOf(dialog)) {
        window->focusControl(controlId);
    }
}

void QtFrontEnd::invalidate(HWND hwnd, const RECTL& rect) {
    if (main_ == nullptr) {
        return;
    }
    if (main_->clientArea()->hwnd() == hwnd) {
        main_->clientArea()->invalidate(rect);
    } else if (main_->frame() == hwnd) {
        main_->clientArea()->update();
    }
}

ULONG QtFrontEnd::messageBox(std::string_view title, std::string_view text, ULONG style) {
    // The box waits for the operator, so the busy pointer and an earlier cancel end here.
    relay_.hold().settle();
    ButtonFocusStyle buttonStyle; // outlives the box
    QMessageBox box(topWindow());
    fillMessageBox(box, title, text, style);
    box.button(QMessageBox::Ok)->setStyle(&buttonStyle);
    const BoxCloseKey closeKey(box);
    if (boxHandler_) {
        // Queued before exec() blocks, so the handler runs inside the box's own event loop.
        QTimer::singleShot(0, &box, [this, &box] { boxHandler_(box); });
    }
    box.exec();
    // OK is the single button, so Esc or a close gives the same answer.
    return MBID_OK;
}

void QtFrontEnd::alarm(ULONG /*type*/) {
    QApplication::beep();
}

// Qt Widgets has no tone of a chosen pitch; the system beep stands for it.
void QtFrontEnd::tone(ULONG /*frequency*/, ULONG /*milliseconds*/) {
    QApplication::beep();
}

void QtFrontEnd::waitForGesture() {
    relay_.hold().settle();
    // Clears an earlier gesture, which would end the loop at once. Gestures held during a slow
    // request run from a zero timer, so they come after this.
    relay_.forget();
    while (!relay_.made()) {
        // With a driver the loop polls instead of sleeping: events are handled before each step,
        // so it meets up-to-date windows, and after it, so its input takes effect.
        if (driver_) {
            QCoreApplication::processEvents();
            driver_();
            QCoreApplication::processEvents();
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
}

void QtFrontEnd::menuBarActivated(HWND frame) {
    if (main_ != nullptr && main_->frame() == frame) {
        main_->activateMenuBar();
    }
}

void QtFrontEnd::requestRunsLong() {
    relay_.hold().begin();
}

void QtFrontEnd::requestStillRuns() {
    relay_.hold().pump();
}

void QtFrontEnd::requestDone() {
    // end() merely queues the held gestures, so the repaint below is requested before they run.
    relay_.hold().end();
    if (main_ != nullptr) {
        main_->clientArea()->repaintMissed();
    }
}

bool QtFrontEnd::requestCancelled() {
    // Stays true after requestDone(), until the next waitForGesture() or messageBox() settles the
    // hold.
    return relay_.hold().cancelled();
}

// The fields hold single-byte text: a character the clipboard has beyond ASCII is left out here,
// and the manager drops what is not printable.
std::string QtFrontEnd::clipboardText() {
    std::string text;
    for (const QChar ch : QGuiApplication::clipboard()->text()) {
        // "Größe" becomes "Gre"; line breaks and other control characters pass.
        if (ch.unicode() < 0x80) {
            text.push_back(static_cast<char>(ch.unicode()));
        }
    }
    return text;
}

void QtFrontEnd::setClipboardText(std::string_view text) {
    QGuiApplication::clipboard()->setText(fromResource(text));
}

DialogWindow* QtFrontEnd::dialogWidget() const {
    return dialogs_.empty() ? nullptr : dialogs_.back().get();
}

DialogWindow* QtFrontEnd::dialogOf(HWND hwnd) const {
    for (const auto& dialog : dialogs_) {
        if (dialog->hwnd() == hwnd) {
            return dialog.get();
        }
    }
    return nullptr;
}

// Null before there is a main window; a message box then has no parent.
QWidget* QtFrontEnd::topWindow() const {
    if (!dialogs_.empty()) {
        return dialogs_.back().get();
    }
    return main_.get();
}

} // namespace qpm::qtfe
