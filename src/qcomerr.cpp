// COM error (6Dh): bits 0 to 3 of the error word, True or False.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

static const POLLROW CommErrRows[] = {
    {IDC_CER_B0_TRUE, IDC_CER_B0_FALSE}, // receive queue overrun
    {IDC_CER_B1_TRUE, IDC_CER_B1_FALSE}, // receive hardware overrun
    {IDC_CER_B2_TRUE, IDC_CER_B2_FALSE}, // parity error
    {IDC_CER_B3_TRUE, IDC_CER_B3_FALSE}, // framing error
};

static const POLLEVT CommErr = {
    ASYNC_GETCOMMERROR, 2, 0, TRUE, sizeof CommErrRows / sizeof CommErrRows[0], CommErrRows,
};

static const DEVDLG CommErrDlg = {InitCommErr, TRUE, NULL, OKMODE_DISMISS, 0, NULL};

MRESULT EXPENTRY QryCommErrDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&CommErrDlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET InitCommErr(HWND hwnd) {
    return InitPolledEvent(&CommErr, REPORT_HERE, hwnd);
}
