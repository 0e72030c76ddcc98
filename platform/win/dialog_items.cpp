// Dialog items reached by their id: messages, texts, and 16-bit numbers as decimal text.
#include "qpm/pmwin.h"
#include "win/controls.h"
#include "win/services.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace qpm::win::detail;

namespace {

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

// The result is a view into the caller's characters, so it must not outlive them. Text of blanks
// alone becomes empty.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The flag decides how the same bits read: 65535 gives "-1" when signed and "65535" when not.
std::string formatShort(std::uint16_t value, bool isSigned) {
    return isSigned ? std::to_string(static_cast<std::int16_t>(value)) : std::to_string(value);
}

// Blanks around the number are allowed; a signed number may carry '+' or '-'. Anything else,
// and a number outside 0..65535 (unsigned) or -32768..32767 (signed), is no number.
std::optional<std::uint16_t> parseShort(std::string_view text, bool isSigned) {
    text = trimBlanks(text);
    bool negative = false;
    if (isSigned && !text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // After an optional sign a digit must follow at once, so "", "+" and "- 5" are refused.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    std::uint32_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // An error covers digits too large for 32 bits; the end test refuses leftovers such as "12x".
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // The negative side reaches one further: "-32768" is accepted, while "32768" passes only as
    // unsigned.
    const std::uint32_t limit = !isSigned ? 65535U : negative ? 32768U : 32767U;
    if (magnitude > limit) {
        return std::nullopt;
    }
    const std::int32_t value =
        negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
    return static_cast<std::uint16_t>(value);
}

Window* dialogItem(HWND hwndDlg, ULONG idItem) {
    return services().windows.find(WinWindowFromID(hwndDlg, idItem));
}

// What an item shows: a spin button its current item, any other control its text.
std::string shownText(const Window& item) {
    // Both kinds are tested, so the spin state is consulted for control windows only.
    const ControlState& c = item.control;
    if (item.kind == WindowKind::Control && c.kind == qpm::res::ControlKind::SpinButton) {
        return shownItem(c);
    }
    return item.text;
}

} // namespace

// A missing item answers null, which is also a valid zero reply from the item itself.
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const HWND item = WinWindowFromID(hwndDlg, idItem);
    return item == NULLHANDLE ? nullptr : WinSendMsg(item, msg, mp1, mp2);
}

BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
    const std::string text = formatShort(usValue, fSigned != FALSE);
    return WinSetDlgItemText(hwndDlg, idItem, text.c_str());
}

// On failure *psResult is left untouched, so the caller must look at the return value before using
// it. A spin button is read through its current item, which must itself be a number.
BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT psResult, BOOL fSigned) {
    const Window* item = dialogItem(hwndDlg, idItem);
    if (item == nullptr || psResult == nullptr) {
        return FALSE;
    }
    // An unsigned reading above 32767 still goes out through a SHORT: "40000" arrives as -25536
    // and must be cast back to USHORT.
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
    // Must come before the subtraction below, where a size of 0 would turn into a huge count.
    if (pchBuffer == nullptr || cchBufferMax <= 0) {
        return 0;
    }
    const Window* item = dialogItem(hwndDlg, idItem);
    // A missing item reads as empty text, so the buffer still gets its terminating zero and the
    // answer is 0.
    const std::string text = item == nullptr ? std::string{} : shownText(*item);
    // With a buffer of 5, "Monday" is stored as "Mond" and the zero, and the answer is 4, which
    // leaves the zero out.
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(cchBufferMax - 1));
    std::copy_n(text.data(), count, pchBuffer);
    pchBuffer[count] = '\0';
    return static_cast<ULONG>(count);
}
