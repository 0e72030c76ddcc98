// DCB timeout processing and buffering (73h, 53h): all eight bits of fbTimeout.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

// Maps the flag byte at DCB_TIMEOUT to radio buttons by tables alone. The dialog procedure passes
// its table to DevDlgProc, and the init and set routines pass theirs to InitDcbFlags and
// SetDcbFlags, which query, show, store and send the shared packet.
static const BITROW Flags3Rows[] = {
    {0, IDC_DCB3_WRINF_ENABLE, IDC_DCB3_WRINF_DISABLE, IDC_DCB3_WRINF_ENABLE},
    {7, IDC_DCB3_LOAD_16, IDC_DCB3_LOAD_1, IDC_DCB3_LOAD_16},
};

// A read timeout field of 0 is shown by no button.
static const TWOBITFIELD Flags3Fields[] = {
    {1, {0, IDC_DCB3_READ_NORMAL, IDC_DCB3_READ_WAIT, IDC_DCB3_READ_NOWAIT}},
    {3,
     {IDC_DCB3_BUFFER_NONE, IDC_DCB3_BUFFER_DISABLED, IDC_DCB3_BUFFER_ENABLED,
      IDC_DCB3_BUFFER_AUTO}},
    {5, {IDC_DCB3_TRIGGER_1, IDC_DCB3_TRIGGER_4, IDC_DCB3_TRIGGER_8, IDC_DCB3_TRIGGER_14}},
};

// Rows and fields together cover each bit once. For 52h, bit 1 selects READ_NORMAL, bit 4
// BUFFER_ENABLED and bit 6 TRIGGER_8.
static const DCBFLAGS Flags3 = {
    DCB_TIMEOUT,
    {Flags3Rows, sizeof Flags3Rows / sizeof Flags3Rows[0], Flags3Fields,
     sizeof Flags3Fields / sizeof Flags3Fields[0]},
};

static const DEVDLG Flags3Dlg = {
    InitFlags3Params, TRUE, SetFlags3Params, OKMODE_DISMISS_IF_ZERO, 0, NULL,
};

MRESULT EXPENTRY DcbFlags3DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&Flags3Dlg, hwnd, (USHORT)msg, mp1, mp2);
}

APIRET InitFlags3Params(HWND hwnd) {
    return InitDcbFlags(&Flags3, REPORT_HERE, hwnd);
}

APIRET SetFlags3Params(HWND hwnd) {
    return SetDcbFlags(&Flags3, REPORT_HERE, hwnd);
}
