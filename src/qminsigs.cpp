// Modem input signals: CTS, DSR, RI and DCD as queried once with 67h, each as an ON/OFF pair.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#define MODEMINPUT_SIZE 1

// A signal's bit in the modem input byte and its two marks.
typedef struct _INPUTSIGNAL {
    USHORT usBit;
    ULONG idOn;
    ULONG idOff;
} INPUTSIGNAL;

static const INPUTSIGNAL InputSignals[] = {
    {4, IDC_MIS_CTS_ON, IDC_MIS_CTS_OFF},
    {5, IDC_MIS_DSR_ON, IDC_MIS_DSR_OFF},
    {6, IDC_MIS_RI_ON, IDC_MIS_RI_OFF},
    {7, IDC_MIS_DCD_ON, IDC_MIS_DCD_OFF},
};

static const DEVDLG ModInpSigsDlg = {
    InitModInpSigs, TRUE, NULL, OKMODE_DISMISS, 0, NULL,
};

MRESULT EXPENTRY QryModInpSigsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&ModInpSigsDlg, hwnd, (USHORT)msg, mp1, mp2);
}

// After a failed query the marks show every signal off: the byte starts at 0.
APIRET InitModInpSigs(HWND hwnd) {
    APIRET rc;
    BYTE bModemInput = 0;
    ULONG ulDataLen = MODEMINPUT_SIZE;

    rc = DevRequest(ASYNC_GETMODEMINPUT, NULL, 0, NULL, &bModemInput, MODEMINPUT_SIZE, &ulDataLen);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    for (const INPUTSIGNAL& Signal : InputSignals) {
        SetDlgButton(hwnd, BitSet(Signal.usBit, bModemInput) ? Signal.idOn : Signal.idOff);
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
    return 0;
}
