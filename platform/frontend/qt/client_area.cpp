#include "client_area.h"

#include "colours.h"
#include "win/frontend.h"
#include "window_coords.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

namespace qpm::qtfe {

namespace {

class PainterSurface final : public win::Surface {
  public:
    PainterSurface(QPainter& painter, int height) : painter_(painter), height_(height) {}

    void fillRect(const RECTL& rect, LONG colour) override {
        if (const std::optional<QColor> shade = colourOf(colour)) {
            painter_.fillRect(toQtRect(rect, height_), *shade);
        }
    }

  private:
    QPainter& painter_;
    int height_;
};

} // namespace

ClientArea::ClientArea(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    // The window procedure paints every pixel it is asked for; Qt must not clear them first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("client"));
}

void ClientArea::invalidate(const RECTL& rect) {
    update(toQtRect(rect, height()));
}

void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    PainterSurface surface(painter, height());
    win::gestures::paint(hwnd_, surface, toWindowRect(event->rect(), height()));
    if (firstPaint_) {
        std::exchange(firstPaint_, nullptr)();
    }
}

} // namespace qpm::qtfe
