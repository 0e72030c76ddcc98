// The baseline of the Qt start-up benchmark: the least a Qt Widgets program does to show one
// window of the main window's first size and paint it, then it ends. With QV_BENCH_FIRST_PAINT_FD
// set (as for quorvel) it writes one byte to that descriptor once the first paint is over.
//
// With --menu-bar the window is a main window with a menu bar of quorvel's eight titles over the
// painted area: the text makes Qt load its fonts before the first paint, as quorvel's does.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

void signalFirstPaint() {
    const char* value = std::getenv("QV_BENCH_FIRST_PAINT_FD");
    int fd = -1;
    if (value == nullptr ||
        std::from_chars(value, value + std::strlen(value), fd).ec != std::errc{} || fd < 0) {
        return;
    }
    const char byte = 'p';
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

class PaintedArea : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        if (!painted_) {
            painted_ = true;
            signalFirstPaint();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

  private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--menu-bar") == 0) {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("bare"));
        for (const char* title :
             {"&Port Selection", "&Line Characteristics", "&Manual Flow Control Processing",
              "&Break Processing", "&Device Driver I/O Query Management", "&Polled Events",
              "&Enhanced Mode Paramater", "&Device Control Block"}) {
            window.menuBar()->addMenu(QString::fromUtf8(title));
        }
        PaintedArea area; // gone before the window, which it then leaves
        window.setCentralWidget(&area);
        window.resize(640, 400);
        window.show();
        return QApplication::exec();
    }
    PaintedArea window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(640, 400);
    window.show();
    return QApplication::exec();
}
