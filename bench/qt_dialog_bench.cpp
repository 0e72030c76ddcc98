// A dialog of each kind through the Qt front end and the real program on simulated ports: the
// time from the click on its menu item to the dialog shown and painted, and from Esc to the
// main window waiting for the operator again. The goal is one frame (16 ms); a bare QDialog
// with two push buttons shown and closed the same way is measured beside it.
#include "dos/process.h"
#include "frontend/qt/qt_front_end.h"
#include "launcher/port_map.h"
#include "options/options.h"
#include "qpm/pmwin.h"
#include "qpm/qpm.h"
#include "win/frontend.h"
#include "win/switches.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

extern const qpm::res::Bundle& QvProgramResources();

#undef main // qpm.h renames the program's main; this file has the process's own

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One dialog of each kind, reached as the operator reaches it: a menu-bar item, and the item of
// its submenu where it has one (0: the menu-bar item itself is the command).
struct DialogKind {
    const char* label;
    std::uint16_t barItem;
    std::uint16_t item;
    std::uint16_t dialog;
};
constexpr DialogKind kKinds[] = {
    {"selection: Comm Selection (100)", 1000, 0, 100},
    {"setting: Set Bit Rate (150)", 1010, 1011, 150},
    {"query: Modem Input Signals (1300)", 1010, 1015, 1300},
    {"command: Behave as XOFF received (450)", 1020, 1022, 450},
};
constexpr std::uint16_t kPortSelection = 1000;
constexpr std::uint16_t kFirstPort = 101; // COM1, a simulated port

enum class Phase { kShown, kDismissed };

// Notes the paints of the widgets of one window; set up on the application, so it also sees
// the first paint of a window made after it.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(std::function<QWidget*()> window) : window_(std::move(window)) {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool painted() const { return painted_; }
    void forget() { painted_ = false; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = window_();
            painted_ = painted_ ||
                       (window != nullptr && static_cast<QWidget*>(watched)->window() == window);
        }
        return false;
    }

  private:
    std::function<QWidget*()> window_;
    bool painted_ = false;
};

// Plays the operator: opens a port once, then for each iteration opens the dialog with the mouse
// and closes it with Esc, timing the phase being measured. A paint runs to its end inside one
// round of the event loop, so once the program waits again after a paint was seen, the dialog
// is on screen whole.
class DialogCycle {
  public:
    DialogCycle(qpm::qtfe::QtFrontEnd& frontEnd, benchmark::State& state, const DialogKind& kind,
                Phase measured)
        : frontEnd_(frontEnd), state_(state), kind_(kind), measured_(measured),
          watch_([&frontEnd] { return frontEnd.dialogWidget(); }) {
        frontEnd_.setDriver([this] { next(); });
        frontEnd_.setMessageBoxHandler([this](QMessageBox& box) {
            fail("message box: " + box.text().toStdString());
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        });
        prelude_ = {[this] { clickBarItem(kPortSelection); }, [this] { clickControl(kFirstPort); },
                    [this] { clickControl(DID_OK); }};
    }
    ~DialogCycle() {
        frontEnd_.setDriver(nullptr);
        frontEnd_.setMessageBoxHandler(nullptr);
    }
    DialogCycle(const DialogCycle&) = delete;
    DialogCycle& operator=(const DialogCycle&) = delete;

    const std::string& error() const { return error_; }

  private:
    enum class Stage { kIdle, kMenuOpen, kAwaitShown, kAwaitGone, kEnding };

    // A run that still has not ended after this many waits is stuck.
    static constexpr int kMostEndingCalls = 50;

    void next() {
        if (!prelude_.empty()) {
            const std::function<void()> step = std::move(prelude_.front());
            prelude_.pop_front();
            step();
            return;
        }
        switch (stage_) {
        case Stage::kIdle:
            return startCycle();
        case Stage::kMenuOpen:
            return clickSubmenuItem();
        case Stage::kAwaitShown:
            return awaitShown();
        case Stage::kAwaitGone:
            return awaitGone();
        case Stage::kEnding:
            return end();
        }
    }

    void startCycle() {
        if (frontEnd_.dialogWidget() != nullptr) {
            return fail("a dialog is still open");
        }
        if (timed_) {
            state_.SetIterationTime(measured_ == Phase::kShown ? shown_ : dismissed_);
        }
        if (!state_.KeepRunning()) {
            stage_ = Stage::kEnding;
            return end();
        }
        timed_ = true;
        if (kind_.item != 0) {
            stage_ = Stage::kMenuOpen;
            clickBarItem(kind_.barItem); // opens the submenu only: no gesture yet
            return;
        }
        startClock();
        clickBarItem(kind_.barItem);
    }

    void clickSubmenuItem() {
        QMainWindow* main = frontEnd_.mainWindowWidget();
        QAction* action = item(kind_.item);
        for (QMenu* menu : main->findChildren<QMenu*>()) {
            if (menu->isVisible() && menu->actions().contains(action)) {
                startClock();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        fail("the submenu did not open");
    }

    void startClock() {
        stage_ = Stage::kAwaitShown;
        watch_.forget();
        start_ = Clock::now();
    }

    void awaitShown() {
        qpm::qtfe::DialogWindow* dialog = frontEnd_.dialogWidget();
        if (dialog == nullptr || dialog->templateId() != kind_.dialog) {
            return fail("dialog " + std::to_string(kind_.dialog) + " did not open");
        }
        if (!watch_.painted()) {
            return; // shown, not painted yet: the front end runs the event loop again
        }
        shown_ = secondsSince(start_);
        stage_ = Stage::kAwaitGone;
        start_ = Clock::now();
        QTest::keyClick(focused(), Qt::Key_Escape);
    }

    void awaitGone() {
        if (frontEnd_.dialogWidget() != nullptr) {
            return fail("Esc did not close dialog " + std::to_string(kind_.dialog));
        }
        dismissed_ = secondsSince(start_);
        stage_ = Stage::kIdle;
        startCycle();
    }

    // Esc in an open dialog, then the main window closed, until the program ends.
    void end() {
        if (++endingCalls_ > kMostEndingCalls) {
            std::fputs("bench_qt_dialogs: the program does not end\n", stderr);
            std::abort();
        }
        if (frontEnd_.dialogWidget() != nullptr) {
            QTest::keyClick(focused(), Qt::Key_Escape);
        } else if (QWidget* main = frontEnd_.mainWindowWidget()) {
            main->close();
        }
    }

    void fail(std::string why) {
        if (error_.empty()) {
            error_ = std::move(why);
        }
        prelude_.clear();
        stage_ = Stage::kEnding;
        end();
    }

    QAction* item(std::uint16_t id) const {
        return frontEnd_.mainWindowWidget()->findChild<QAction*>(QStringLiteral("item-%1").arg(id));
    }

    void clickBarItem(std::uint16_t id) {
        QMenuBar* bar = frontEnd_.mainWindowWidget()->menuBar();
        QAction* action = item(id);
        if (action == nullptr || !bar->actions().contains(action)) {
            return fail("no menu-bar item " + std::to_string(id));
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
    }

    void clickControl(std::uint16_t id) {
        qpm::qtfe::DialogWindow* dialog = frontEnd_.dialogWidget();
        QWidget* widget = dialog == nullptr ? nullptr : dialog->control(id);
        if (widget == nullptr) {
            return fail("no control " + std::to_string(id));
        }
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    QWidget* focused() const {
        if (QWidget* focus = QApplication::focusWidget()) {
            return focus;
        }
        return frontEnd_.dialogWidget();
    }

    qpm::qtfe::QtFrontEnd& frontEnd_;
    benchmark::State& state_;
    const DialogKind& kind_;
    Phase measured_;
    PaintWatch watch_;
    std::deque<std::function<void()>> prelude_;
    Stage stage_ = Stage::kIdle;
    bool timed_ = false;
    Clock::time_point start_;
    double shown_ = 0;
    double dismissed_ = 0;
    int endingCalls_ = 0;
    std::string error_;
};

// The program on the default simulated ports, as the launcher sets it up.
int runProgram(qpm::qtfe::QtFrontEnd& frontEnd) {
    const qpm::options::OptionsResult parsed = qpm::options::parseOptions({});
    qpm::launcher::InstalledPorts ports(parsed.options->ports);
    qpm::win::resetWindowServices();
    qpm::win::setModuleResources(&QvProgramResources());
    qpm::win::setFrontEnd(&frontEnd);
    const int code = qpm::dos::runProgram(QvProgramMain);
    qpm::win::setFrontEnd(nullptr);
    qpm::win::resetWindowServices();
    return code;
}

void measureDialog(benchmark::State& state, Phase phase) {
    const DialogKind& kind = kKinds[state.range(0)];
    qpm::qtfe::QtFrontEnd frontEnd(nullptr);
    DialogCycle cycle(frontEnd, state, kind, phase);
    const int code = runProgram(frontEnd);
    if (!cycle.error().empty()) {
        state.SkipWithError(cycle.error().c_str());
    } else if (code != 0) {
        state.SkipWithError("the program ended with an error");
    }
    state.SetLabel(kind.label);
}

void BM_QtDialogShown(benchmark::State& state) {
    measureDialog(state, Phase::kShown);
}

void BM_QtDialogDismissed(benchmark::State& state) {
    measureDialog(state, Phase::kDismissed);
}

// A spin box whose text is not typed, only stepped with its arrows, as the front end's spin
// button is.
class ChoiceSpinBox final : public QSpinBox {
  public:
    using QSpinBox::QSpinBox;
    void chooseByArrowsOnly() { lineEdit()->setReadOnly(true); }
};

// The same two phases for a QDialog of Qt's own with two push buttons, shown with show() and
// closed with Esc, with no window services and no program behind it; with a second argument
// of 1 it also has Set Bit Rate's third control, a spin box whose text is not typed.
void BM_BareQtDialog(benchmark::State& state) {
    const auto phase = static_cast<Phase>(state.range(0));
    const bool spin = state.range(1) != 0;
    QWidget owner;
    owner.resize(640, 400);
    owner.show();
    QCoreApplication::processEvents();
    QDialog* shown = nullptr;
    PaintWatch watch([&shown] { return shown; });
    for (auto _ : state) {
        QDialog dialog(&owner);
        dialog.setModal(true);
        dialog.setFixedSize(225, 55);
        QPushButton ok(QStringLiteral("OK"), &dialog);
        ok.setGeometry(30, 10, 70, 28);
        ok.setDefault(true);
        QPushButton cancel(QStringLiteral("CANCEL"), &dialog);
        cancel.setGeometry(126, 10, 70, 28);
        std::optional<ChoiceSpinBox> rate;
        if (spin) {
            dialog.setFixedSize(225, 100);
            ok.move(30, 60);
            cancel.move(126, 60);
            rate.emplace(&dialog);
            rate->setRange(0, 15);
            rate->setSpecialValueText(QStringLiteral("1200"));
            rate->chooseByArrowsOnly();
            rate->setGeometry(50, 15, 125, 28);
        }
        shown = &dialog;
        watch.forget();
        Clock::time_point start = Clock::now();
        dialog.show();
        ok.setFocus();
        while (!watch.painted()) {
            QCoreApplication::processEvents();
        }
        const double showing = secondsSince(start);
        start = Clock::now();
        QTest::keyClick(&ok, Qt::Key_Escape);
        while (dialog.isVisible()) {
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const double closing = secondsSince(start);
        shown = nullptr;
        state.SetIterationTime(phase == Phase::kShown ? showing : closing);
    }
    const std::string controls = spin ? ", Set Bit Rate's controls" : ", two buttons";
    state.SetLabel((phase == Phase::kShown ? "bare QDialog shown" : "bare QDialog closed") +
                   controls);
}

constexpr int kIterations = 50;

BENCHMARK(BM_QtDialogShown)
    ->DenseRange(0, std::size(kKinds) - 1)
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDialogDismissed)
    ->DenseRange(0, std::size(kKinds) - 1)
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQtDialog)
    ->ArgsProduct({{static_cast<int>(Phase::kShown), static_cast<int>(Phase::kDismissed)}, {0, 1}})
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says, for every window, which window-manager requests it ignores.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QStringLiteral("This plugin does not support")) &&
        previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

} // namespace

// The application object lives for the whole run: Qt cannot be made twice in one process.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    previousHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
