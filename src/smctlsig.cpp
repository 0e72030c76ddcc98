// Modem control signals: DTR and RTS as queried with 66h when the dialog opens, and the selected
// one of six actions sent with 46h on each "DO IT".
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#define MODEMOUTPUT_SIZE 1
#define MODEMSTATUS_SIZE 2
#define COMERROR_SIZE 2 // the data packet of 46h: the driver's COM error word

#define MODEM_DTR_BIT 0
#define MODEM_RTS_BIT 1

// The masks of 46h: a 1 bit of fbModemOn raises that signal, a 0 bit of fbModemOff drops it.
typedef struct _MODEMSTATUS {
    BYTE fbModemOn;
    BYTE fbModemOff;
} MODEMSTATUS;
static_assert(sizeof(MODEMSTATUS) == MODEMSTATUS_SIZE, "the packet is its two bytes");

// By the position of the action button in its group, from IDC_MCS_SET_DTR on.
static const MODEMSTATUS Masks[IDC_MCS_ACTIONS] = {
    {0x01, 0xFF}, // Set DTR
    {0x00, 0xFE}, // Clear DTR
    {0x02, 0xFF}, // Set RTS
    {0x00, 0xFD}, // Clear RTS
    {0x03, 0xFF}, // Set DTR and RTS
    {0x00, 0xFC}, // Clear DTR and RTS
};

static const DEVDLG ModCtlSigsDlg = {
    InitModCtlSigs, TRUE, NULL, OKMODE_DISMISS, IDC_MCS_DOIT, SetModCtlSigs,
};

MRESULT EXPENTRY SetModCntlSigsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&ModCtlSigsDlg, hwnd, (USHORT)msg, mp1, mp2);
}

// After a failed query the marks show both signals off: the byte starts at 0.
APIRET InitModCtlSigs(HWND hwnd) {
    APIRET rc;
    BYTE bModemOutput = 0;
    ULONG ulDataLen = MODEMOUTPUT_SIZE;

    rc = DevRequest(ASYNC_GETMODEMOUTPUT, NULL, 0, NULL, &bModemOutput, MODEMOUTPUT_SIZE,
                    &ulDataLen);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    SetDlgButton(hwnd, BitSet(MODEM_DTR_BIT, bModemOutput) ? IDC_MCS_DTR_SET : IDC_MCS_DTR_CLEAR);
    SetDlgButton(hwnd, BitSet(MODEM_RTS_BIT, bModemOutput) ? IDC_MCS_RTS_SET : IDC_MCS_RTS_CLEAR);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
    return 0;
}

// The masks and the driver's answer have storages of their own, so that both issues of the
// request carry the selected masks. With no action selected nothing is sent.
APIRET SetModCtlSigs(HWND hwnd) {
    APIRET rc;
    SHORT ButtonIndex;
    MODEMSTATUS ModemStatus;
    BYTE abComError[COMERROR_SIZE] = {0, 0};
    ULONG ulParmLen = MODEMSTATUS_SIZE;
    ULONG ulDataLen = COMERROR_SIZE;

    ButtonIndex = (SHORT)SHORT1FROMMR(
        WinSendDlgItemMsg(hwnd, IDC_MCS_SET_DTR, BM_QUERYCHECKINDEX, MPVOID, MPVOID));
    if (ButtonIndex < 0 || ButtonIndex >= IDC_MCS_ACTIONS) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return 0;
    }
    ModemStatus = Masks[ButtonIndex];
    rc = DevRequest(ASYNC_SETMODEMCTRL, &ModemStatus, MODEMSTATUS_SIZE, &ulParmLen, abComError,
                    COMERROR_SIZE, &ulDataLen);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    return 0;
}
