// How wide a window must be for the window manager to show its whole title. The title bar is
// the window manager's, drawn in a font of its own that a client cannot ask for; it is
// estimated from the application's font in bold (window managers draw titles bold, at about
// the application's size or smaller) plus room for the bar's icon and buttons.
#pragma once

#include <QFont>
#include <QString>

namespace qpm::qtfe {

int titleBarWidth(const QString& title, const QFont& font);

} // namespace qpm::qtfe
