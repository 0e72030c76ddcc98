// The main window's client area: everything on it is painted by the program's window procedure.
#pragma once

#include "qpm/pmtypes.h"

#include <QWidget>

#include <functional>

namespace qpm::qtfe {

class ClientArea : public QWidget {
  public:
    ClientArea(HWND hwnd, QWidget* parent);

    HWND hwnd() const { return hwnd_; }
    // Part of the area in window coordinates must be painted again.
    void invalidate(const RECTL& rect);
    // Called once, after the area's first paint has finished.
    void onFirstPaint(std::function<void()> then) { firstPaint_ = std::move(then); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    HWND hwnd_;
    std::function<void()> firstPaint_;
};

} // namespace qpm::qtfe
