// The main window's client area: everything on it is painted by the program's window procedure.
// What it paints is kept, so that while the program is inside a slow request (and must not be
// called) the area is painted again from what it last showed.
#pragma once

#include "frontend/qt/gesture_relay.h"
#include "qpm/pmtypes.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>

namespace qpm::qtfe {

class ClientArea : public QWidget {
  public:
    ClientArea(HWND hwnd, GestureRelay& relay, QWidget* parent);

    HWND hwnd() const { return hwnd_; }
    // Part of the area in window coordinates must be painted again.
    void invalidate(const RECTL& rect);
    // Has the program paint again what was shown from the kept picture while it could not.
    void repaintMissed();
    // Called once, after the area's first paint has finished.
    void onFirstPaint(std::function<void()> then) { firstPaint_ = std::move(then); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void paintByProgram(const QRegion& region, const QRect& bounds);

    HWND hwnd_;
    GestureRelay& relay_;
    QImage picture_; // what the program last painted, at the area's size when it did
    QRegion missed_; // shown from `picture_` while the program could not paint
    std::function<void()> firstPaint_;
};

} // namespace qpm::qtfe
