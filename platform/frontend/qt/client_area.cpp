#include "frontend/qt/client_area.h"

#include "frontend/qt/colours.h"
#include "frontend/qt/window_coords.h"
#include "win/frontend.h"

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

ClientArea::ClientArea(HWND hwnd, GestureRelay& relay, QWidget* parent)
    : QWidget(parent), hwnd_(hwnd), relay_(relay) {
    // The window procedure paints every pixel it is asked for; Qt must not clear them first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("client"));
}

void ClientArea::invalidate(const RECTL& rect) {
    update(toQtRect(rect, height()));
}

void ClientArea::repaintMissed() {
    if (!missed_.isEmpty()) {
        update(std::exchange(missed_, QRegion()));
    }
}

// The program paints into the kept picture, which then goes on screen; the picture starts
// again, in the window's colour, when the area's size has changed, since the program then
// paints all of it.
void ClientArea::paintByProgram(const QRegion& region, const QRect& bounds) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (picture_.size() != pixels || picture_.devicePixelRatio() != ratio) {
        picture_ = QImage(pixels, QImage::Format_RGB32);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(palette().window().color());
    }
    QPainter painter(&picture_);
    painter.setClipRegion(region);
    PainterSurface surface(painter, height());
    relay_.paint(hwnd_, surface, toWindowRect(bounds, height()));
}

void ClientArea::paintEvent(QPaintEvent* event) {
    const bool byProgram = !relay_.holding();
    if (byProgram) {
        paintByProgram(event->region(), event->rect());
    } else {
        missed_ += event->region();
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const QRect kept(QPoint(0, 0), picture_.deviceIndependentSize().toSize());
    for (const QRect& uncovered : event->region() - QRegion(kept)) {
        painter.fillRect(uncovered, palette().window());
    }
    if (!picture_.isNull()) {
        painter.drawImage(QPoint(0, 0), picture_);
    }
    if (byProgram && firstPaint_) {
        std::exchange(firstPaint_, nullptr)();
    }
}

} // namespace qpm::qtfe
