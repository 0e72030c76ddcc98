// A bare Qt window: the least a Qt Widgets program holds in memory, beside which the Qt front
// end's peak is read.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare window");
    window.resize(480, 320);
    window.show();
    return QApplication::exec();
}
