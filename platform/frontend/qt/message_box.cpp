#include "message_box.h"

#include "qpm/pmwin.h"
#include "resource_text.h"

namespace qpm::qtfe {

namespace {

constexpr ULONG kIconBits = 0x00F0;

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
    box.setWindowTitle(fromResource(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(fromResource(text));
    box.setIcon(iconOf(style));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
}

} // namespace qpm::qtfe
