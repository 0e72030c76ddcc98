// The main window's client area: everything on it is painted by the program's window procedure.
#pragma once

#include "qpm/pmtypes.h"

#include <QWidget>

namespace qpm::qtfe {

class ClientArea : public QWidget {
  public:
    ClientArea(HWND hwnd, QWidget* parent);

    HWND hwnd() const { return hwnd_; }
    // Part of the area in window coordinates must be painted again.
    void invalidate(const RECTL& rect);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    HWND hwnd_;
};

} // namespace qpm::qtfe
