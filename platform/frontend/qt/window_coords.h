// Window rectangles of the window services (origin bottom left, right and top edges exclusive)
// and Qt's (origin top left), for a window `height` pixels tall.
#pragma once

#include "qpm/pmtypes.h"

#include <QRect>

namespace qpm::qtfe {

inline RECTL toWindowRect(const QRect& rect, int height) {
    return RECTL{rect.left(), height - (rect.top() + rect.height()), rect.left() + rect.width(),
                 height - rect.top()};
}

inline QRect toQtRect(const RECTL& rect, int height) {
    return QRect{static_cast<int>(rect.xLeft), static_cast<int>(height - rect.yTop),
                 static_cast<int>(rect.xRight - rect.xLeft),
                 static_cast<int>(rect.yTop - rect.yBottom)};
}

} // namespace qpm::qtfe
