// Takes the pictures of docs/screenshots: the main window with a menu open and every dialog the
// program has, on the default simulated ports, through the real Qt front end.
//
//   qt_screenshots OUTPUT_DIR
//
// The offscreen platform draws no window frames, so each picture gets a plain title bar drawn
// here, with the window's own title.
#include "operator_driver.h"
#include "program_machine.h"
#include "qt_app.h"

#include "qpm/pmwin.h"

#include <QAbstractButton>
#include <QDir>
#include <QMenu>
#include <QPainter>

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

QImage withTitleBar(QWidget& window) {
    const QImage inside = window.grab().toImage();
    const QFontMetrics metrics(window.font());
    const int bar = metrics.height() + 8;
    QImage framed(inside.width() + 2, inside.height() + bar + 2, QImage::Format_ARGB32);
    framed.fill(QColor(0x60, 0x60, 0x60));
    QPainter painter(&framed);
    painter.fillRect(QRect(1, 1, inside.width(), bar), QColor(0x00, 0x00, 0x80));
    painter.setPen(Qt::white);
    QFont bold = window.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRect(1, 1, inside.width(), bar), Qt::AlignCenter, window.windowTitle());
    painter.drawImage(1, bar + 1, inside);
    return framed;
}

// The main window with its open submenu drawn where it pops up.
QImage withOpenMenu(QMainWindow& main) {
    QImage framed = withTitleBar(main);
    const int bar = framed.height() - main.height() - 2;
    for (QMenu* menu : main.findChildren<QMenu*>()) {
        if (!menu->isVisible()) {
            continue;
        }
        const QPoint at = menu->pos() - main.mapToGlobal(QPoint(0, 0)) + QPoint(1, bar + 1);
        const QImage popup = menu->grab().toImage();
        QImage canvas(std::max(framed.width(), at.x() + popup.width()),
                      std::max(framed.height(), at.y() + popup.height()), QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.drawImage(0, 0, framed);
        painter.drawImage(at, popup);
        painter.end();
        framed = canvas;
    }
    return framed;
}

class Photographer {
  public:
    Photographer(qpm::qtfe::QtFrontEnd& frontEnd, qttest::OperatorDriver& driver, QString dir)
        : frontEnd_(frontEnd), driver_(driver), dir_(std::move(dir)) {
        frontEnd_.setMessageBoxHandler([this](QMessageBox& box) {
            save(withTitleBar(box), boxName.isEmpty() ? QStringLiteral("message-%1").arg(++boxes_)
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
            save(withTitleBar(*dialog), QStringLiteral("dialog-%1").arg(dialog->templateId()));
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
    qttest::TestApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    qpm::qtfe::QtFrontEnd frontEnd(nullptr);
    qttest::OperatorDriver driver(frontEnd);
    qttest::ProgramMachine machine(frontEnd, qttest::ProgramMachine::portMap());
    Photographer photographer(frontEnd, driver, dir);

    // The menu open, and the guard's message while no port is open.
    driver.then([&] { driver.chooseMenu(kLineMenu); })
        .then([&] {
            photographer.save(withOpenMenu(*frontEnd.mainWindowWidget()),
                              QStringLiteral("main-window-menu"));
            photographer.boxName = QStringLiteral("message-no-port");
            driver.chooseMenu(kSetBitRate);
        })
        .then([&] {
            photographer.save(withTitleBar(*frontEnd.mainWindowWidget()),
                              QStringLiteral("main-window"));
            driver.chooseMenu(kPortSelection);
        })
        .then([&] { driver.clickControl(kCom1); })
        .then([&] {
            photographer.save(withTitleBar(*frontEnd.dialogWidget()),
                              QStringLiteral("dialog-%1").arg(kComSelDialog));
            driver.clickControl(DID_OK);
        });
    const qpm::res::Menu& menu = QvProgramResources().menus.front();
    photographer.everyCommand(menu.items, 0);

    const int code = machine.run();
    return code == 0 && !photographer.failed && driver.allStepsRan() ? 0 : 1;
}
