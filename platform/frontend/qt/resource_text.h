// Texts of the program's resources as Qt shows them.
#pragma once

#include <QString>

#include <string_view>

namespace qpm::qtfe {

QString fromResource(std::string_view text);

// A menu text with its '~' mnemonic marker written as Qt's '&' (a literal '&' doubled).
QString menuText(std::string_view text);

} // namespace qpm::qtfe
