#include "qt_app.h"

#include <cstdlib>
#include <memory>

namespace qttest {

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says, for every window, which window-manager requests it ignores.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QStringLiteral("This plugin does not support")) &&
        previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

} // namespace

TestApplication::TestApplication(int& argc, char** argv) {
    // A screen wide enough for the program's whole menu bar (the default one is 800 wide).
    screens_.open();
    screens_.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600,
                   "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens_.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens_.fileName().toLocal8Bit());
    previousHandler = qInstallMessageHandler(quietHandler);
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

TestApplication::~TestApplication() {
    app_.reset();
    qInstallMessageHandler(previousHandler);
}

QApplication& application() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        std::abort(); // main made none: a fault of the test executable itself
    }
    return *app;
}

} // namespace qttest
