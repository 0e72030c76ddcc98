// Takes the pictures of docs/screenshots: the main window with a menu open and every dialog the
// program has, on the default simulated ports, through the real Qt front end.
//
//   qt_screenshots OUTPUT_DIR
//
// It needs a display with a window manager (tools/screenshots.sh starts Xvfb with openbox): each
// picture is what the screen shows of the window, title bar and border included.
#include "operator_driver.h"
#include "program_machine.h"

#include "qpm/pmwin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <string>
#include <utility>

extern const qpm::res::Bundle& QvProgramResources();

namespace {

constexpr std::uint16_t kPortSelection = 1000;
constexpr std::uint16_t kLineMenu = 1010;
constexpr std::uint16_t kSetBitRate = 1011;
constexpr std::uint16_t kComSelDialog = 100;
constexpr std::uint16_t kCom1 = 101;

// Lets the window manager frame a newly shown window and both draw it: waits (bounded) until
// the window is exposed, has its frame and is the active one, then a little longer for the
// decorations to be painted.
void settle(QWidget& window) {
    QDeadlineTimer deadline(3000);
    const auto ready = [&window] {
        const QWindow* handle = window.windowHandle();
        return handle != nullptr && handle->isExposed() && handle->frameMargins().top() > 0 &&
               (QApplication::activeWindow() == &window ||
                QApplication::activePopupWidget() != nullptr);
    };
    while (!ready() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    if (!ready()) {
        std::fprintf(stderr, "qt_screenshots: %s was not framed by a window manager in time\n",
                     qPrintable(window.windowTitle()));
    }
    QDeadlineTimer paint(300);
    while (!paint.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// What the screen shows of `area` (global coordinates), frames of the window manager included.
QImage grabScreen(QWidget& window, const QRect& area) {
    return window.screen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// A window as the user sees it, with the window manager's title bar and border.
QImage framed(QWidget& window) {
    settle(window);
    return grabScreen(window, window.frameGeometry());
}

// The main window with its open submenu, which pops up over and below it; what lies outside
// both is left transparent.
QImage withOpenMenu(QMainWindow& main) {
    QImage picture = framed(main);
    const QPoint origin = main.frameGeometry().topLeft();
    for (QMenu* menu : main.findChildren<QMenu*>()) {
        if (!menu->isVisible()) {
            continue;
        }
        const QRect area = menu->geometry();
        const QImage popup = grabScreen(main, area);
        const QPoint at = area.topLeft() - origin;
        QImage canvas(std::max(picture.width(), at.x() + popup.width()),
                      std::max(picture.height(), at.y() + popup.height()), QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
        painter.drawImage(at, popup);
        painter.end();
        picture = canvas;
    }
    return picture;
}

class Photographer {
  public:
    Photographer(qpm::qtfe::QtFrontEnd& frontEnd, qttest::OperatorDriver& driver, QString dir)
        : frontEnd_(frontEnd), driver_(driver), dir_(std::move(dir)) {
        frontEnd_.setMessageBoxHandler([this](QMessageBox& box) {
            save(framed(box), boxName.isEmpty() ? QStringLiteral("message-%1").arg(++boxes_)
                                                : std::exchange(boxName, QString{}));
            box.button(QMessageBox::Ok)->click();
        });
    }

    void save(const QImage& image, const QString& name) {
        const QString path = dir_ + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!image.save(path)) {
            std::fprintf(stderr, "qt_screenshots: cannot write %s\n", qPrintable(path));
            failed = true;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }

    // Pictures the dialog on screen, if the command opened one, then cancels it.
    void dialogThenEsc() {
        if (qpm::qtfe::DialogWindow* dialog = frontEnd_.dialogWidget()) {
            save(framed(*dialog), QStringLiteral("dialog-%1").arg(dialog->templateId()));
            driver_.pressKey(Qt::Key_Escape);
        }
    }

    // Every command of the menu but port selection, with the submenu that holds it.
    void everyCommand(std::span<const qpm::res::MenuItem> items, std::uint16_t parent) {
        for (const qpm::res::MenuItem& item : items) {
            if (!item.submenu.empty()) {
                everyCommand(item.submenu, item.id);
                continue;
            }
            if (item.id == kPortSelection) {
                continue;
            }
            if (parent != 0) {
                driver_.then([this, parent] { driver_.chooseMenu(parent); });
            }
            const std::uint16_t id = item.id;
            driver_.then([this, id] { driver_.chooseMenu(id); });
            driver_.then([this] { dialogThenEsc(); });
        }
    }

    bool failed = false;
    QString boxName; // the name of the next message box's picture

  private:
    qpm::qtfe::QtFrontEnd& frontEnd_;
    qttest::OperatorDriver& driver_;
    QString dir_;
    int boxes_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: qt_screenshots OUTPUT_DIR\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    qpm::qtfe::QtFrontEnd frontEnd(nullptr);
    qttest::OperatorDriver driver(frontEnd);
    qttest::ProgramMachine machine(frontEnd, qttest::ProgramMachine::portMap());
    Photographer photographer(frontEnd, driver, dir);

    // The menu open, and the guard's message while no port is open.
    // The menu pops up where the main window is: only once the window manager has placed it.
    driver
        .then([&] {
            settle(*frontEnd.mainWindowWidget());
            driver.chooseMenu(kLineMenu);
        })
        .then([&] {
            photographer.save(withOpenMenu(*frontEnd.mainWindowWidget()),
                              QStringLiteral("main-window-menu"));
            photographer.boxName = QStringLiteral("message-no-port");
            driver.chooseMenu(kSetBitRate);
        })
        .then([&] {
            photographer.save(framed(*frontEnd.mainWindowWidget()), QStringLiteral("main-window"));
            driver.chooseMenu(kPortSelection);
        })
        .then([&] { driver.clickControl(kCom1); })
        .then([&] {
            photographer.save(framed(*frontEnd.dialogWidget()),
                              QStringLiteral("dialog-%1").arg(kComSelDialog));
            driver.clickControl(DID_OK);
        });
    const qpm::res::Menu& menu = QvProgramResources().menus.front();
    photographer.everyCommand(menu.items, 0);

    const int code = machine.run();
    return code == 0 && !photographer.failed && driver.allStepsRan() ? 0 : 1;
}
