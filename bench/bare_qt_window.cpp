// The baseline of the Qt start-up benchmark: the least a Qt Widgets program does to show one
// window of the main window's first size and paint it, then it ends. With QV_BENCH_FIRST_PAINT_FD
// set (as for quorvel) it writes one byte to that descriptor once the first paint is over.
#include <QApplication>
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

class BareWindow : public QWidget {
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
    BareWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(640, 400);
    window.show();
    return QApplication::exec();
}
