// DCB replacement characters (73h, 53h): the error and break replacement characters as their
// numeric codes.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

// Edits two one-byte DCB fields as numbers through the shared InitDcbNumbers and SetDcbNumbers,
// with DevDlgProc running the dialog from ReplaceDlg.
#define CHAR_TEXT_LIMIT 3

// FALSE selects byte fields, so a typed 300, which fits the three-character limit, is stored as 44
// (300 & FFh).
static const DCBNUMBERS Replacements = {
    {IDC_REPL_ERROR, IDC_REPL_BREAK},
    {DCB_ERROR_CHAR, DCB_BREAK_CHAR},
    FALSE,
    CHAR_TEXT_LIMIT,
    DID_CANCEL,
    DCB_SIZE,
};

static const DEVDLG ReplaceDlg = {
    InitErrBrkReplace, TRUE, SetErrBrkReplaceChars, OKMODE_DISMISS_IF_ZERO, 0, NULL,
};

MRESULT EXPENTRY DcbErrBrkReplaceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&ReplaceDlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET InitErrBrkReplace(HWND hwnd) {
    return InitDcbNumbers(&Replacements, REPORT_HERE, hwnd);
}

APIRET SetErrBrkReplaceChars(HWND hwnd) {
    return SetDcbNumbers(&Replacements, REPORT_HERE, hwnd);
}
