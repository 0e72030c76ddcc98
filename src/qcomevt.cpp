// COM event (72h): bits 0 to 8 of the event word, Set or Not Set.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

static const POLLROW CommEvtRows[] = {
    {IDC_CEV_B0_SET, IDC_CEV_B0_NOTSET}, // character read
    {IDC_CEV_B1_SET, IDC_CEV_B1_NOTSET}, // receive timeout
    {IDC_CEV_B2_SET, IDC_CEV_B2_NOTSET}, // last character sent
    {IDC_CEV_B3_SET, IDC_CEV_B3_NOTSET}, // CTS changed
    {IDC_CEV_B4_SET, IDC_CEV_B4_NOTSET}, // DSR changed
    {IDC_CEV_B5_SET, IDC_CEV_B5_NOTSET}, // DCD changed
    {IDC_CEV_B6_SET, IDC_CEV_B6_NOTSET}, // break detected
    {IDC_CEV_B7_SET, IDC_CEV_B7_NOTSET}, // parity, framing or overrun
    {IDC_CEV_B8_SET, IDC_CEV_B8_NOTSET}, // trailing edge of ring
};

static const POLLEVT CommEvt = {
    ASYNC_GETCOMMEVENT, 2, 0, TRUE, sizeof CommEvtRows / sizeof CommEvtRows[0], CommEvtRows,
};

static const DEVDLG CommEvtDlg = {InitCommEvt, TRUE, NULL, OKMODE_DISMISS, 0, NULL};

MRESULT EXPENTRY QryCommEvtInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&CommEvtDlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET InitCommEvt(HWND hwnd) {
    return InitPolledEvent(&CommEvt, REPORT_HERE, hwnd);
}
