// A message box of the window services as a QMessageBox.
#pragma once

#include "qpm/pmtypes.h"

#include <QMessageBox>

#include <string_view>

namespace qpm::qtfe {

QMessageBox::Icon iconOf(ULONG style);

// An empty title shows the box without one.
void fillMessageBox(QMessageBox& box, std::string_view title, std::string_view text, ULONG style);

} // namespace qpm::qtfe
