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

} // namespace qpm::qtfe
