// DCB flow control (73h, 53h): all eight bits of fbFlowReplace, the RTS control mode among them.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

// Bit 5 is decided by its "Normal" button, the one that clears it.
static const BITROW Flags2Rows[] = {
    {0, IDC_DCB2_TXFLOW_ENABLE, IDC_DCB2_TXFLOW_DISABLE, IDC_DCB2_TXFLOW_ENABLE},
    {1, IDC_DCB2_RXFLOW_ENABLE, IDC_DCB2_RXFLOW_DISABLE, IDC_DCB2_RXFLOW_ENABLE},
    {2, IDC_DCB2_ERRCHAR_ENABLE, IDC_DCB2_ERRCHAR_DISABLE, IDC_DCB2_ERRCHAR_ENABLE},
    {3, IDC_DCB2_NULLSTRIP_ENABLE, IDC_DCB2_NULLSTRIP_DISABLE, IDC_DCB2_NULLSTRIP_ENABLE},
    {4, IDC_DCB2_BRKCHAR_ENABLE, IDC_DCB2_BRKCHAR_DISABLE, IDC_DCB2_BRKCHAR_ENABLE},
    {5, IDC_DCB2_RXMODE_FULLDUPLEX, IDC_DCB2_RXMODE_NORMAL, IDC_DCB2_RXMODE_NORMAL},
};

static const TWOBITFIELD Flags2Rts[] = {
    {6, {IDC_DCB2_RTS_DISABLE, IDC_DCB2_RTS_ENABLE, IDC_DCB2_RTS_INPUT, IDC_DCB2_RTS_TOGGLE}},
};

static const DCBFLAGS Flags2 = {
    DCB_FLOWREPLACE,
    {Flags2Rows, sizeof Flags2Rows / sizeof Flags2Rows[0], Flags2Rts,
     sizeof Flags2Rts / sizeof Flags2Rts[0]},
};

static const DEVDLG Flags2Dlg = {
    InitFlags2Params, TRUE, SetFlags2Params, OKMODE_DISMISS_IF_ZERO, 0, NULL,
};

MRESULT EXPENTRY DcbFlags2DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&Flags2Dlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET InitFlags2Params(HWND hwnd) {
    return InitDcbFlags(&Flags2, REPORT_HERE, hwnd);
}

APIRET SetFlags2Params(HWND hwnd) {
    return SetDcbFlags(&Flags2, REPORT_HERE, hwnd);
}
