// The program's main frame window: title, icon, menu bar and the painted client area.
#pragma once

#include "frontend/qt/client_area.h"
#include "frontend/qt/gesture_relay.h"
#include "frontend/qt/menu_bar_keys.h"
#include "win/frontend.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <memory>
#include <vector>

namespace qpm::qtfe {

class MainWindow : public QMainWindow {
  public:
    MainWindow(const win::MainWindowView& view, GestureRelay& relay);

    HWND frame() const { return frame_; }
    ClientArea* clientArea() const { return client_.get(); }
    // The manager's answer to F10.
    void activateMenuBar() { menuKeys_.activate(); }

  protected:
    // The program decides whether the window closes; it ends the process when it does.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QSize shellSize() const;
    void buildMenu(const res::Menu& menu);
    void addItems(QWidget* menu, std::span<const res::MenuItem> items);

    GestureRelay& relay_;
    HWND frame_;
    // Owned here rather than by Qt's parent links; each leaves its parent as it is destroyed.
    std::unique_ptr<ClientArea> client_;
    std::vector<std::unique_ptr<QMenu>> menus_;
    std::vector<std::unique_ptr<QAction>> actions_;
    MenuBarKeys menuKeys_;
};

} // namespace qpm::qtfe
