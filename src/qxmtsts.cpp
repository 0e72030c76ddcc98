// Transmit data status (65h): bits 0 to 5 of the status byte, True or False.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

// A query that fills nothing shows this pattern: False, True, False, True ... from bit 0.
#define XMTSTS_PRESET 0xAA

static const POLLROW XmtDataStsRows[] = {
    {IDC_XST_B0_TRUE, IDC_XST_B0_FALSE}, // write requests in progress or queued
    {IDC_XST_B1_TRUE, IDC_XST_B1_FALSE}, // data in the transmit queue
    {IDC_XST_B2_TRUE, IDC_XST_B2_FALSE}, // hardware transmitting
    {IDC_XST_B3_TRUE, IDC_XST_B3_FALSE}, // character waiting to go immediately
    {IDC_XST_B4_TRUE, IDC_XST_B4_FALSE}, // waiting to transmit on XON
    {IDC_XST_B5_TRUE, IDC_XST_B5_FALSE}, // waiting to transmit on XOFF
};

static const POLLEVT XmtDataSts = {
    ASYNC_GETLINESTATUS, 1, XMTSTS_PRESET, FALSE, sizeof XmtDataStsRows / sizeof XmtDataStsRows[0],
    XmtDataStsRows,
};

static const DEVDLG XmtDataStsDlg = {InitXmtDataSts, TRUE, NULL, OKMODE_DISMISS, 0, NULL};

MRESULT EXPENTRY QryXmtDataStsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&XmtDataStsDlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET InitXmtDataSts(HWND hwnd) {
    return InitPolledEvent(&XmtDataSts, REPORT_HERE, hwnd);
}
