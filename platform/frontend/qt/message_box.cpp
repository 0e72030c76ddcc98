#include "frontend/qt/message_box.h"

#include "frontend/qt/resource_text.h"
#include "qpm/pmwin.h"

#include "frontend/qt/title_bar.h"
#include <QKeyEvent>

#include <QGridLayout>
#include <QSpacerItem>

namespace qpm::qtfe {

namespace {

constexpr ULONG kIconBits = 0x00F0;

// Qt gives a window with an empty title the application's name instead (the executable's,
// unless it set one); a blank title is what shows as none.
QString shownTitle(std::string_view title) {
    return title.empty() ? QStringLiteral(" ") : fromResource(title);
}

// QMessageBox sizes itself to its text and buttons each time it is shown; a spacer across the
// bottom of its grid makes that at least the width the title bar needs. Added last: setting
// the icon or the texts builds the grid anew.
void keepTitleWhole(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    const QMargins margins = grid->contentsMargins();
    const int width =
        titleBarWidth(box.windowTitle(), box.font()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

QMessageBox::Icon iconOf(ULONG style) {
    switch (style & kIconBits) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

void fillMessageBox(QMessageBox& box, std::string_view title, std::string_view text, ULONG style) {
    box.setObjectName(QStringLiteral("message-box"));
    // A box has a fixed size: a title bar with the close button, nothing to minimise or
    // maximise.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.setWindowTitle(shownTitle(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(fromResource(text));
    box.setIcon(iconOf(style));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    keepTitleWhole(box);
}

bool BoxCloseKey::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &box_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_F4 && key.modifiers() == Qt::AltModifier) {
            box_.reject();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qpm::qtfe
