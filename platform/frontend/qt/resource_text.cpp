/*
 * Decodes resource bytes as UTF-8, then turns menu markers into Qt's form one character at a time.
 */
#include "frontend/qt/resource_text.h"

namespace qpm::qtfe {

QString fromResource(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString menuText(std::string_view text) {
    QString result;
    for (const QChar ch : fromResource(text)) {
        if (ch == u'~') {
            result += u'&';
        } else if (ch == u'&') {
            // Qt reads a lone '&' as a mnemonic, so "~R&D" becomes "&R&&D".
            result += QStringLiteral("&&");
        } else {
            result += ch;
        }
    }
    return result;
}

} // namespace qpm::qtfe
