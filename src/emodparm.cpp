// Enhanced mode parameters (74h, 54h): enhanced mode and the DMA use of each direction. The
// driver's reports (supported, DMA receive and transmit in operation) are shown, never sent
// changed.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

static const BITROW EnhancedRows[] = {
    {0, IDC_EMP_SUPPORTED_YES, IDC_EMP_SUPPORTED_NO, 0},
    {1, IDC_EMP_ENABLED_YES, IDC_EMP_ENABLED_NO, IDC_EMP_ENABLED_YES},
    {6, IDC_EMP_RXDMA_YES, IDC_EMP_RXDMA_NO, 0},
    {7, IDC_EMP_TXDMA_YES, IDC_EMP_TXDMA_NO, 0},
};

// Value 3 of a DMA field is shown by no button.
static const TWOBITFIELD EnhancedDma[] = {
    {2, {IDC_EMP_RX_DISABLE, IDC_EMP_RX_ENABLE, IDC_EMP_RX_DEDICATE, 0}},
    {4, {IDC_EMP_TX_DISABLE, IDC_EMP_TX_ENABLE, IDC_EMP_TX_DEDICATE, 0}},
};

static const FLAGBYTE EnhancedFlags = {
    EnhancedRows,
    sizeof EnhancedRows / sizeof EnhancedRows[0],
    EnhancedDma,
    sizeof EnhancedDma / sizeof EnhancedDma[0],
};

static const DEVDLG EnhancedModeDlg = {
    InitModeParams, TRUE, SetModeParams, OKMODE_DISMISS_IF_ZERO, 0, NULL,
};

MRESULT EXPENTRY EnhancedModeParamsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&EnhancedModeDlg, hwnd, (USHORT)msg, mp1, mp2);
}

// A failed query decodes whatever the shared packet storage holds.
APIRET InitModeParams(HWND hwnd) {
    ULONG ulDataLen = EHMODE_SIZE;
    APIRET rc;

    rc = DevRequest(ASYNC_GETENHANCEDMODEPARMS, NULL, 0, NULL, DataPacket, EHMODE_SIZE, &ulDataLen);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    ShowFlagByte(hwnd, &EnhancedFlags, DataPacket[EHMODE_FLAGS]);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_CANCEL));
    return 0;
}

// The dialog closes even when the request fails: the report has told the operator.
APIRET SetModeParams(HWND hwnd) {
    ULONG ulParmLen = EHMODE_SIZE;
    APIRET rc;

    StoreFlagByte(hwnd, &EnhancedFlags, &DataPacket[EHMODE_FLAGS]);
    rc = DevRequest(ASYNC_SETENHANCEDMODEPARMS, DataPacket, EHMODE_SIZE, &ulParmLen, NULL, 0, NULL);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    return 0;
}
