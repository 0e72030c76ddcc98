#include "frontend/qt/menu_bar_keys.h"

#include <QMenu>

namespace qpm::qtfe {

void MenuBarKeys::activate() {
    const QList<QAction*> items = bar_.actions();
    if (items.isEmpty()) {
        return;
    }
    active_ = true;
    highlight(items.front());
}

// The bar stops being active once its highlight is gone: a command was chosen from an open
// menu, or a click went elsewhere.
bool MenuBarKeys::active() const {
    return active_ && bar_.activeAction() != nullptr;
}

bool MenuBarKeys::takeKey(const QKeyEvent& event) {
    if (!active()) {
        active_ = false;
        return false;
    }
    QAction* current = bar_.activeAction();
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        highlight(step(current, event.key() == Qt::Key_Right ? 1 : -1));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Down:
        if (current->menu() != nullptr) {
            highlight(current); // opens it
        } else {
            leave();
            current->trigger();
        }
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F10:
        leave();
        return true;
    default:
        break;
    }
    if ((modifiers & ~Qt::ShiftModifier) == 0 && event.text().size() == 1) {
        if (QAction* item = withMnemonic(event.text().front())) {
            highlight(item);
            if (item->menu() == nullptr) {
                leave();
                item->trigger();
            }
            return true;
        }
    }
    // Any other key leaves the bar and means what it means without it (Alt+F4 still closes).
    leave();
    return false;
}

void MenuBarKeys::leave() {
    active_ = false;
    bar_.setActiveAction(nullptr);
}

void MenuBarKeys::highlight(QAction* action) {
    bar_.setActiveAction(action);
}

QAction* MenuBarKeys::step(QAction* from, int by) const {
    const QList<QAction*> items = bar_.actions();
    const auto count = static_cast<int>(items.size());
    const int at = static_cast<int>(items.indexOf(from));
    return items[((at < 0 ? 0 : at) + by + count) % count];
}

// The letter after the '&' of an item's text (the resources' '~').
QAction* MenuBarKeys::withMnemonic(QChar letter) const {
    for (QAction* item : bar_.actions()) {
        const QString text = item->text();
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&')) {
                continue;
            }
            if (text[i + 1] == QLatin1Char('&')) {
                ++i; // a literal ampersand
            } else if (text[i + 1].toLower() == letter.toLower()) {
                return item;
            } else {
                break;
            }
        }
    }
    return nullptr;
}

} // namespace qpm::qtfe
