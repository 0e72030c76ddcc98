// Dialog units as pixels: a horizontal unit is a quarter of the dialog font's average
// character width, a vertical one an eighth of its height.
#pragma once

#include "win/resources.h"

#include <QFontMetrics>
#include <QRect>

#include <cmath>

namespace qpm::qtfe {

class DialogUnits {
  public:
    explicit DialogUnits(const QFontMetrics& metrics)
        : unitX_(metrics.averageCharWidth() / 4.0), unitY_(metrics.height() / 8.0) {}
    DialogUnits(double unitX, double unitY) : unitX_(unitX), unitY_(unitY) {}

    // Edges are rounded, not sizes, so boxes that touch in dialog units touch on screen too.
    QRect toPixels(const res::Box& box) const {
        const int left = x(box.x);
        const int top = y(box.y);
        return QRect{left, top, x(box.x + box.cx) - left, y(box.y + box.cy) - top};
    }
    QSize toPixels(std::int16_t cx, std::int16_t cy) const { return QSize{x(cx), y(cy)}; }

  private:
    int x(int units) const { return static_cast<int>(std::lround(units * unitX_)); }
    int y(int units) const { return static_cast<int>(std::lround(units * unitY_)); }

    double unitX_;
    double unitY_;
};

} // namespace qpm::qtfe
