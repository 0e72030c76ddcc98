// The menu bar chosen from the keyboard, once the manager has said that F10 asks for it: the
// first item is highlighted (its menu opened when it has one), Left and Right move along the
// bar, Enter, Space or Down chooses a command or opens a menu, a mnemonic letter goes to its
// item, Esc or F10 leaves the bar again and any other key leaves it and goes on. An open menu takes
// its own keys, as Qt's menus do. A command chosen here is a menu command like one chosen with the
// mouse.
#pragma once

#include <QKeyEvent>
#include <QMenuBar>

namespace qpm::qtfe {

class MenuBarKeys {
  public:
    explicit MenuBarKeys(QMenuBar& bar) : bar_(bar) {}

    void activate();
    bool active() const;
    // A key while the bar is active: true when it was the bar's.
    bool takeKey(const QKeyEvent& event);

  private:
    void leave();
    void highlight(QAction* action);
    QAction* step(QAction* from, int by) const;
    QAction* withMnemonic(QChar letter) const;

    QMenuBar& bar_;
    bool active_ = false;
};

} // namespace qpm::qtfe
