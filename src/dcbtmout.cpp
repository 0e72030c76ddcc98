// DCB timeouts (73h, 53h): the write and read timeouts as unsigned numbers of up to 65535.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#define TIMEOUT_TEXT_LIMIT 5

// The dialog answers its initialisation as one that has set the focus, so it does: on the
// first entry field.
static const DCBNUMBERS Timeouts = {
    {IDC_TMO_WRITE, IDC_TMO_READ},
    {DCB_WRITE_TIMEOUT, DCB_READ_TIMEOUT},
    TRUE,
    TIMEOUT_TEXT_LIMIT,
    IDC_TMO_WRITE,
    DCB_SIZE,
};

static const DEVDLG TimeoutDlg = {
    InitRdWrTmoutVals, TRUE, SetRdWrTmoutVals, OKMODE_DISMISS_IF_ZERO, 0, NULL,
};

MRESULT EXPENTRY DcbRdWrTimeoutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&TimeoutDlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET InitRdWrTmoutVals(HWND hwnd) {
    return InitDcbNumbers(&Timeouts, REPORT_HERE, hwnd);
}

APIRET SetRdWrTmoutVals(HWND hwnd) {
    return SetDcbNumbers(&Timeouts, REPORT_HERE, hwnd);
}
