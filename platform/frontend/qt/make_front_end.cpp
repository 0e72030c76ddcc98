#include "frontend/qt/display_check.h"
#include "frontend/qt/qt_front_end.h"
#include "frontend/qt/qt_frontend.h"

namespace qpm::qtfe {

std::unique_ptr<WindowedFrontEnd> makeFrontEnd(int& argc, char** argv, std::string& error) {
    if (QApplication::instance() != nullptr) {
        return std::make_unique<QtFrontEnd>(nullptr);
    }
    const DisplayEnvironment env = processEnvironment();
    const DisplayChoice choice = chooseDisplay(env);
    if (choice.platform.empty()) {
        releaseDisplayCheck();
        error = choice.problem;
        return nullptr;
    }
    // The platform found to work is the one Qt starts, not its own first guess.
    if (!env.variable("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(choice.platform));
    }
    auto app = std::make_unique<QApplication>(argc, argv);
    releaseDisplayCheck(); // Qt holds a connection of its own now
    QApplication::setQuitOnLastWindowClosed(false);
    return std::make_unique<QtFrontEnd>(std::move(app));
}

} // namespace qpm::qtfe
