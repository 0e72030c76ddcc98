// DCB XON and XOFF characters (73h, 53h) as their numeric codes. The set request leaves the
// packet's trailing filler byte behind: 11 bytes, where the other DCB dialogs send 12.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#define CHAR_TEXT_LIMIT 3

static const DCBNUMBERS XonXoff = {
    {IDC_XONXOFF_XON, IDC_XONXOFF_XOFF},
    {DCB_XON_CHAR, DCB_XOFF_CHAR},
    FALSE,
    CHAR_TEXT_LIMIT,
    DID_OK,
    DCB_FIELDS_SIZE,
};

static const DEVDLG XonXoffDlg = {
    InitOnOffReplace, TRUE, SetOnOffReplaceChars, OKMODE_DISMISS_IF_ZERO, 0, NULL,
};

MRESULT EXPENTRY DcbXonXoffCharDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&XonXoffDlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET InitOnOffReplace(HWND hwnd) {
    return InitDcbNumbers(&XonXoff, REPORT_HERE, hwnd);
}

APIRET SetOnOffReplaceChars(HWND hwnd) {
    return SetDcbNumbers(&XonXoff, REPORT_HERE, hwnd);
}
