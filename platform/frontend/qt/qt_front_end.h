// The Qt presentation of the window services. Widgets show the manager's views and pass the
// operator's gestures back; the manager decides what each one means.
#pragma once

#include "frontend/qt/dialog_window.h"
#include "frontend/qt/first_paint.h"
#include "frontend/qt/gesture_relay.h"
#include "frontend/qt/main_window.h"
#include "frontend/qt/qt_frontend.h"
#include "win/frontend.h"

#include <QApplication>
#include <QMessageBox>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qpm::qtfe {

class QtFrontEnd final : public WindowedFrontEnd {
  public:
    // `app` is the application object to own; null when the caller keeps its own.
    explicit QtFrontEnd(std::unique_ptr<QApplication> app);
    ~QtFrontEnd() override;

    void mainWindowCreated(const win::MainWindowView& view) override;
    void windowTextChanged(HWND hwnd, std::string_view text) override;
    void dialogShown(const win::DialogView& view) override;
    void dialogEnded(HWND hwnd, std::uint16_t dialogId, ULONG result) override;
    void controlChanged(HWND dialog, std::uint16_t controlId) override;
    void focusChanged(HWND dialog, std::uint16_t controlId) override;
    void invalidate(HWND hwnd, const RECTL& rect) override;
    ULONG messageBox(std::string_view title, std::string_view text, ULONG style) override;
    void alarm(ULONG type) override;
    void tone(ULONG frequency, ULONG milliseconds) override;
    void waitForGesture() override;
    void menuBarActivated(HWND frame) override;
    std::string clipboardText() override;
    void setClipboardText(std::string_view text) override;

    void requestRunsLong() override;
    void requestStillRuns() override;
    void requestDone() override;
    bool requestCancelled() override;

    // For tests and the screenshot tool, which play the operator from inside the event loop.
    // The driver is called whenever the program waits for the operator, in place of blocking
    // for real input; each call should make one gesture with the real widgets.
    void setDriver(std::function<void()> driver) { driver_ = std::move(driver); }
    // Called once a message box is on screen, to answer it (e.g. by clicking its button).
    void setMessageBoxHandler(std::function<void(QMessageBox&)> handler) {
        boxHandler_ = std::move(handler);
    }
    MainWindow* mainWindowWidget() const { return main_.get(); }
    // The dialog on top, null when none is shown.
    DialogWindow* dialogWidget() const;

  private:
    DialogWindow* dialogOf(HWND hwnd) const;
    QWidget* topWindow() const;

    std::unique_ptr<QApplication> app_; // first made, last gone
    GestureRelay relay_;
    std::unique_ptr<MainWindow> main_;
    std::vector<std::unique_ptr<DialogWindow>> dialogs_; // shown ones, the active one last
    std::function<void()> driver_;
    std::function<void(QMessageBox&)> boxHandler_;
    std::optional<FirstPaintSignal> firstPaint_; // the start-up benchmark's hook
};

} // namespace qpm::qtfe
