// A message box of the window services as a QMessageBox.
#pragma once

#include "qpm/pmtypes.h"

#include <QMessageBox>

#include <string_view>

namespace qpm::qtfe {

QMessageBox::Icon iconOf(ULONG style);

// The box with its title (a blank one for none), at least as wide as the title needs, with the
// icon of the style and an OK button.
void fillMessageBox(QMessageBox& box, std::string_view title, std::string_view text, ULONG style);

// Alt+F4 closes the box as Esc does, also where no window manager turns it into a close: the
// key reaches the box from its button, which does not take it.
class BoxCloseKey final : public QObject {
  public:
    explicit BoxCloseKey(QMessageBox& box) : box_(box) { box_.installEventFilter(this); }
    ~BoxCloseKey() override { box_.removeEventFilter(this); }
    BoxCloseKey(const BoxCloseKey&) = delete;
    BoxCloseKey& operator=(const BoxCloseKey&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMessageBox& box_;
};

} // namespace qpm::qtfe
