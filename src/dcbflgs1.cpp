// DCB handshake (73h, 53h): the DTR control mode and the handshake bits of fbCtlHndShake.
// Bits 2 and 7 are not shown and go back as queried.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

static const BITROW Flags1Rows[] = {
    {3, IDC_DCB1_CTS_ENABLE, IDC_DCB1_CTS_DISABLE, IDC_DCB1_CTS_ENABLE},
    {4, IDC_DCB1_DSR_ENABLE, IDC_DCB1_DSR_DISABLE, IDC_DCB1_DSR_ENABLE},
    {5, IDC_DCB1_DCD_ENABLE, IDC_DCB1_DCD_DISABLE, IDC_DCB1_DCD_ENABLE},
    {6, IDC_DCB1_DSRSENS_ENABLE, IDC_DCB1_DSRSENS_DISABLE, IDC_DCB1_DSRSENS_ENABLE},
};

// DTR mode 3 is shown by no button.
static const TWOBITFIELD Flags1Dtr[] = {
    {0, {IDC_DCB1_DTR_DISABLE, IDC_DCB1_DTR_ENABLE, IDC_DCB1_DTR_INPUT, 0}},
};

static const DCBFLAGS Flags1 = {
    DCB_CTLHNDSHAKE,
    {Flags1Rows, sizeof Flags1Rows / sizeof Flags1Rows[0], Flags1Dtr,
     sizeof Flags1Dtr / sizeof Flags1Dtr[0]},
};

static const DEVDLG Flags1Dlg = {
    InitFlags1Params, TRUE, SetFlags1Params, OKMODE_DISMISS_IF_ZERO, 0, NULL,
};

MRESULT EXPENTRY DcbFlags1DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&Flags1Dlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET InitFlags1Params(HWND hwnd) {
    return InitDcbFlags(&Flags1, REPORT_HERE, hwnd);
}

APIRET SetFlags1Params(HWND hwnd) {
    return SetDcbFlags(&Flags1, REPORT_HERE, hwnd);
}
