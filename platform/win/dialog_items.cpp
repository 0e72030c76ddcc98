// Dialog items reached by their id: messages, texts and numbers.
#include "qpm/pmwin.h"
#include "win/control_messages.h"
#include "win/decimal_text.h"
#include "win/services.h"

#include <algorithm>
#include <string>

using namespace qpm::win::detail;

namespace {

Window* dialogItem(HWND hwndDlg, ULONG idItem) {
    return services().windows.find(WinWindowFromID(hwndDlg, idItem));
}

// What an item shows: a spin button its current item, any other control its text.
std::string shownText(const Window& item) {
    const ControlState& c = item.control;
    if (item.kind == WindowKind::Control && c.kind == qpm::res::ControlKind::SpinButton) {
        return shownItem(c);
    }
    return item.text;
}

} // namespace

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const HWND item = WinWindowFromID(hwndDlg, idItem);
    return item == NULLHANDLE ? nullptr : WinSendMsg(item, msg, mp1, mp2);
}

BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
    const std::string text = formatShort(usValue, fSigned != FALSE);
    return WinSetDlgItemText(hwndDlg, idItem, text.c_str());
}

BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT psResult, BOOL fSigned) {
    const Window* item = dialogItem(hwndDlg, idItem);
    if (item == nullptr || psResult == nullptr) {
        return FALSE;
    }
    const auto value = parseShort(shownText(*item), fSigned != FALSE);
    if (!value) {
        return FALSE;
    }
    *psResult = static_cast<SHORT>(*value);
    return TRUE;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    const HWND item = WinWindowFromID(hwndDlg, idItem);
    return item == NULLHANDLE ? FALSE : WinSetWindowText(item, pszText);
}

// Copies at most cchBufferMax - 1 characters and a terminating zero.
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
    if (pchBuffer == nullptr || cchBufferMax <= 0) {
        return 0;
    }
    const Window* item = dialogItem(hwndDlg, idItem);
    const std::string text = item == nullptr ? std::string{} : shownText(*item);
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(cchBufferMax - 1));
    std::copy_n(text.data(), count, pchBuffer);
    pchBuffer[count] = '\0';
    return static_cast<ULONG>(count);
}
