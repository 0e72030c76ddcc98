#include "frontend/qt/button_focus.h"

#include <QStyleOptionFocusRect>

namespace qpm::qtfe {

void drawButtonFocus(const QStyle& style, const QStyleOptionButton& button, QPainter& painter,
                     const QWidget* widget) {
    const QStyle::State shown = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    if ((button.state & shown) != shown) {
        return;
    }
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(button);
    focus.rect = style.subElementRect(QStyle::SE_PushButtonFocusRect, &button, widget);
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
}

void ButtonFocusStyle::drawControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || button == nullptr || widget == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The button its window gives the focus to shows it, even before the window manager has
    // made the window active and before the first Tab.
    QStyleOptionButton shown = *button;
    if (widget->window()->focusWidget() == widget) {
        shown.state |= State_HasFocus | State_KeyboardFocusChange;
    }
    QProxyStyle::drawControl(element, &shown, painter, widget);
    drawButtonFocus(*this, shown, *painter, widget);
}

} // namespace qpm::qtfe
