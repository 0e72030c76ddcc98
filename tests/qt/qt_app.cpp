#include "qt_app.h"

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

QApplication& application() {
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        previousHandler = qInstallMessageHandler(quietHandler);
        auto made = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return made;
    }();
    return *app;
}

} // namespace qttest
