// The focus of a push button, drawn with the style's focus rectangle round its text. Styles
// such as Fusion show a button's focus as they show the default button's emphasis, so the
// default button (and a message box's only button) would never show that it has the focus.
#pragma once

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>

namespace qpm::qtfe {

// Draws the focus rectangle when `button` says the button has the focus.
void drawButtonFocus(const QStyle& style, const QStyleOptionButton& button, QPainter& painter,
                     const QWidget* widget);

// The application's style with the focus shown on the push button its window gives the focus
// to; for buttons Qt makes itself (a message box's).
class ButtonFocusStyle final : public QProxyStyle {
  public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

} // namespace qpm::qtfe
