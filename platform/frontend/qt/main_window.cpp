#include "frontend/qt/main_window.h"

#include "frontend/qt/icon.h"
#include "frontend/qt/key_map.h"
#include "frontend/qt/resource_text.h"
#include "qpm/pmwin.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace qpm::qtfe {

namespace {

// The shell's choice of a first size for a window that asks it to choose.
constexpr QSize kShellSize{640, 400};

Qt::WindowFlags frameFlagsOf(std::uint32_t fcf) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (fcf & FCF_TITLEBAR) {
        flags |= Qt::WindowTitleHint;
    }
    if (fcf & FCF_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (fcf & FCF_MINBUTTON) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (fcf & FCF_MAXBUTTON) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

} // namespace

MainWindow::MainWindow(const win::MainWindowView& view, GestureRelay& relay)
    : relay_(relay), frame_(view.frame),
      client_(std::make_unique<ClientArea>(view.client, relay, this)), menuKeys_(*menuBar()) {
    setObjectName(QStringLiteral("main-window"));
    setWindowFlags(frameFlagsOf(view.frameFlags));
    setWindowTitle(fromResource(view.title));
    setCentralWidget(client_.get());
    if (view.icon != nullptr) {
        setWindowIcon(makeIcon(*view.icon));
    }
    if (view.menu != nullptr) {
        buildMenu(*view.menu);
    }
    const QSize size = shellSize();
    resize(size);
    if ((view.frameFlags & FCF_SIZEBORDER) == 0) {
        setFixedSize(size);
    }
    client_->setFocus();
}

// Wide enough for the whole menu bar where the screen allows: Qt would hide the items that do
// not fit behind a button of its own.
QSize MainWindow::shellSize() const {
    QSize size = kShellSize;
    if (menuBar()->actions().isEmpty()) {
        return size;
    }
    size.setWidth(std::max(size.width(), menuBar()->sizeHint().width()));
    if (const QScreen* display = screen()) {
        size.setWidth(std::min(size.width(), display->availableGeometry().width()));
    }
    return size;
}

void MainWindow::buildMenu(const res::Menu& menu) {
    addItems(menuBar(), menu.items);
}

// An item that holds items opens them; one without (also one whose submenu is empty) is a
// command, and the manager is told of it.
void MainWindow::addItems(QWidget* menu, std::span<const res::MenuItem> items) {
    for (const res::MenuItem& item : items) {
        const QString text = menuText(item.text);
        QAction* action = nullptr;
        if (!item.submenu.empty()) {
            QMenu* submenu = menus_.emplace_back(std::make_unique<QMenu>(text, menu)).get();
            submenu->setObjectName(QStringLiteral("menu-%1").arg(item.id));
            addItems(submenu, item.submenu);
            action = submenu->menuAction();
        } else {
            action = actions_.emplace_back(std::make_unique<QAction>(text, menu)).get();
            const std::uint16_t id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { relay_.menuCommand(id); });
        }
        action->setObjectName(QStringLiteral("item-%1").arg(item.id));
        menu->addAction(action);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    relay_.requestClose();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (menuKeys_.takeKey(*event)) {
        event->accept();
        return;
    }
    if (const std::optional<win::KeyPress> key = keyPressOf(*event)) {
        relay_.key(*key);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qpm::qtfe
