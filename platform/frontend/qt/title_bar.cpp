#include "frontend/qt/title_bar.h"

#include <QFontMetrics>

namespace qpm::qtfe {

namespace {

// A title bar holds at most the window's icon at one end and three buttons (minimise,
// maximise, close) at the other, each about as wide as the bar is tall; a fixed-size window
// usually shows fewer, but the estimate does not count on it.
constexpr int kIconAndButtons = 4;
// The bar's height beyond the font's, and the space between the title and its neighbours.
constexpr int kBarPadding = 8;
constexpr int kTitleMargin = 2;

} // namespace

int titleBarWidth(const QString& title, const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int button = metrics.height() + kBarPadding;
    return metrics.horizontalAdvance(title) + kIconAndButtons * button +
           2 * kTitleMargin * metrics.averageCharWidth();
}

} // namespace qpm::qtfe
