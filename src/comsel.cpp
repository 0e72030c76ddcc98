// Port selection: the only dialog that works without an open port, and the only place where
// a port is opened or closed.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

COMMSTRUCT CommStruct[COMM_PORTS] = {
    {0, "COM1"},
    {0, "COM2"},
    {0, "COM3"},
    {0, "COM4"},
};

static VOID FocusOn(HWND hwnd, ULONG id) {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, id));
}

MRESULT EXPENTRY ComSelectDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch ((USHORT)msg) {
    case WM_INITDLG:
        WmInitComSelect(hwnd);
        return MRFROMLONG(TRUE);

    case WM_CONTROL:
        return MRFROMLONG(0);

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            if (OpenComPort(hwnd) == 0) {
                WinDismissDlg(hwnd, TRUE);
            }
            break;
        case DID_CANCEL:
            WinDismissDlg(hwnd, TRUE);
            break;
        default:
            break;
        }
        return MRFROMLONG(0);

    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// No port open: nothing checked, the focus on OK. Otherwise the open port checked and focused.
APIRET WmInitComSelect(HWND hwnd) {
    ULONG i;

    if (HandleComm == 0) {
        for (i = 0; i < COMM_PORTS; i++) {
            WinSendDlgItemMsg(hwnd, IDC_COM1 + i, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
            FocusOn(hwnd, IDC_COM1 + i);
        }
        FocusOn(hwnd, DID_OK);
    } else {
        for (i = 0; i < COMM_PORTS; i++) {
            if (CommStruct[i].CommHandle == HandleComm) {
                WinSendDlgItemMsg(hwnd, IDC_COM1 + i, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
                FocusOn(hwnd, IDC_COM1 + i);
            }
        }
    }
    return 0;
}

// Closes the open port, then opens the checked one. 0 lets the dialog close; 1 keeps it open
// after a failed open, with no port open.
APIRET OpenComPort(HWND hwnd) {
    APIRET rc;
    ULONG ulAction;
    ULONG i;
    ULONG ButtonIndex;

    if (HandleComm != 0) {
        for (i = 0; i < COMM_PORTS; i++) {
            if (CommStruct[i].CommHandle == HandleComm) {
                rc = DosClose(CommStruct[i].CommHandle);
                CommStruct[i].CommHandle = 0;
                if (rc != 0) {
                    REPORT_ERROR(rc, hwnd);
                }
                break;
            }
        }
    }

    for (ButtonIndex = 0; ButtonIndex < COMM_PORTS; ButtonIndex++) {
        if (ButtonCheck(hwnd, IDC_COM1 + ButtonIndex) == 1) {
            break;
        }
    }
    if (ButtonIndex == COMM_PORTS) {
        return 0;
    }

    rc = DosOpen(CommStruct[ButtonIndex].CommName, &CommStruct[ButtonIndex].CommHandle, &ulAction,
                 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                 OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, NULL);
    if (rc == 0) {
        HandleComm = CommStruct[ButtonIndex].CommHandle;
        return 0;
    }
    REPORT_ERROR(rc, hwnd);
    FocusOn(hwnd, DID_OK);
    HandleComm = 0;
    return 1;
}
