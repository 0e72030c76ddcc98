// Manual flow control: transmit one byte at once (44h), and behave as if XOFF (47h) or XON (48h)
// had been received. The XOFF and XON dialogs are one design: confirm with OK, send, close.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#define XMTIMM_PARM_SIZE 4 // the number read from the field, low-order byte first, then zeros
#define XMTIMM_TEXT_LIMIT 3

static ULONG XmtByteImmedInit(HWND hwnd);
static ULONG FocusOnOk(HWND hwnd);

static const DEVDLG XmtByteImmedDlg = {
    XmtByteImmedInit, TRUE, SendByteImmediate, OKMODE_STAY_OPEN, 0, NULL,
};
static const DEVDLG BehaveXoffRcvdDlg = {
    FocusOnOk, TRUE, SetXoffReceived, OKMODE_DISMISS, 0, NULL,
};
static const DEVDLG BehaveXonRcvdDlg = {
    FocusOnOk, TRUE, SetXonReceived, OKMODE_DISMISS, 0, NULL,
};

MRESULT EXPENTRY XmtByteImmedDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&XmtByteImmedDlg, hwnd, (USHORT)msg, mp1, mp2);
}

MRESULT EXPENTRY BehaveXoffRcvdDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&BehaveXoffRcvdDlg, hwnd, (USHORT)msg, mp1, mp2);
}

MRESULT EXPENTRY BehaveXonRcvdDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&BehaveXonRcvdDlg, hwnd, (USHORT)msg, mp1, mp2);
}

// The field starts at "0" each time the dialog opens; CANCEL has the focus.
static ULONG XmtByteImmedInit(HWND hwnd) {
    WinSendDlgItemMsg(hwnd, IDC_XMT_BYTE, EM_SETTEXTLIMIT, MPFROMSHORT(XMTIMM_TEXT_LIMIT), MPVOID);
    WinSetDlgItemShort(hwnd, IDC_XMT_BYTE, 0, FALSE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_CANCEL));
    return 0;
}

static ULONG FocusOnOk(HWND hwnd) {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
    return 0;
}

// One press, one byte on the line: this request is issued once, not by the device request
// convention, whose second issue would transmit the byte again. The driver sends byte 0, the
// low-order 8 bits of the number; a text that is no number sends 0.
APIRET SendByteImmediate(HWND hwnd) {
    APIRET rc;
    USHORT usValue = 0;
    BYTE ParameterPacket[XMTIMM_PARM_SIZE] = {0, 0, 0, 0};
    ULONG ParameterPacketLen = XMTIMM_PARM_SIZE;

    WinQueryDlgItemShort(hwnd, IDC_XMT_BYTE, (PSHORT)&usValue, FALSE);
    ParameterPacket[0] = (BYTE)(usValue & 0xFF);
    ParameterPacket[1] = (BYTE)(usValue >> 8);
    rc = DosDevIOCtl(HandleComm, IOCTL_ASYNC, ASYNC_TRANSMITIMM, ParameterPacket, XMTIMM_PARM_SIZE,
                     &ParameterPacketLen, NULL, 0, NULL);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    return rc;
}

// 47h and 48h carry no packet; 48h passes a parameter-length variable all the same. Each request
// routine hands in the site of its own report.
static APIRET FlowRequest(ULONG ulFunction, BOOL fParmLen, REPORTSITE Site, HWND hwnd) {
    APIRET rc;
    ULONG ParmPacketLen = 0;

    rc = DevRequest(ulFunction, NULL, 0, fParmLen ? &ParmPacketLen : NULL, NULL, 0, NULL);
    if (rc != 0) {
        ReportError(rc, Site, hwnd);
    }
    return rc;
}

APIRET SetXoffReceived(HWND hwnd) {
    return FlowRequest(ASYNC_STOPTRANSMIT, FALSE, REPORT_HERE, hwnd);
}

APIRET SetXonReceived(HWND hwnd) {
    return FlowRequest(ASYNC_STARTTRANSMIT, TRUE, REPORT_HERE, hwnd);
}
