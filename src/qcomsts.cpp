// COM status (64h): the eight bits of the status byte, TRUE or FALSE.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

static const POLLROW CommStsRows[] = {
    {IDC_CST_B0_TRUE, IDC_CST_B0_FALSE}, // waiting for CTS
    {IDC_CST_B1_TRUE, IDC_CST_B1_FALSE}, // waiting for DSR
    {IDC_CST_B2_TRUE, IDC_CST_B2_FALSE}, // waiting for DCD
    {IDC_CST_B3_TRUE, IDC_CST_B3_FALSE}, // XOFF received
    {IDC_CST_B4_TRUE, IDC_CST_B4_FALSE}, // XOFF transmitted
    {IDC_CST_B5_TRUE, IDC_CST_B5_FALSE}, // break being transmitted
    {IDC_CST_B6_TRUE, IDC_CST_B6_FALSE}, // character waiting to go immediately
    {IDC_CST_B7_TRUE, IDC_CST_B7_FALSE}, // receive waiting for DSR
};

static const POLLEVT CommSts = {
    ASYNC_GETCOMMSTATUS, 1, 0, FALSE, sizeof CommStsRows / sizeof CommStsRows[0], CommStsRows,
};

static const DEVDLG CommStsDlg = {Init_Comm_Status, TRUE, NULL, OKMODE_DISMISS, 0, NULL};

MRESULT EXPENTRY QryCommStsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&CommStsDlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET Init_Comm_Status(HWND hwnd) {
    return InitPolledEvent(&CommSts, REPORT_HERE, hwnd);
}
