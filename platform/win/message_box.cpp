// Message boxes and the alarm: both are the front end's to present.
#include "qpm/pmwin.h"
#include "win/services.h"

#include <string_view>

using qpm::win::detail::frontEnd;

ULONG WinMessageBox(HWND /*hwndParent*/, HWND /*hwndOwner*/, PCSZ pszText, PCSZ pszCaption,
                    ULONG /*idWindow*/, ULONG flStyle) {
    qpm::win::FrontEnd* fe = frontEnd();
    if (fe == nullptr) {
        return MBID_OK;
    }
    const std::string_view text = pszText == nullptr ? std::string_view{} : pszText;
    const std::string_view caption = pszCaption == nullptr ? std::string_view{} : pszCaption;
    return fe->messageBox(caption, text, flStyle);
}

BOOL WinAlarm(HWND /*hwndDesktop*/, ULONG rgfType) {
    if (qpm::win::FrontEnd* fe = frontEnd()) {
        fe->alarm(rgfType);
    }
    return TRUE;
}
