// Line control: data bits, parity and stop bits as queried with 62h, one radio group each, sent
// back with 42h on OK. The fourth byte, the transmit-break flag, travels back as it came.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

// LINECONTROL, viewed in DataPacket from the query to the set request.
#define LC_DATABITS 0
#define LC_PARITY 1
#define LC_STOPBITS 2
#define LC_TRANSBREAK 3 // neither shown nor changed
#define LINECONTROL_SIZE 4

// One field of the packet and its radio group: the button of value v is
// idFirst + (v - bLowest), for bCount values.
typedef struct _LINEFIELD {
    USHORT usOffset;
    ULONG idFirst;
    BYTE bLowest;
    BYTE bCount;
} LINEFIELD;

static const LINEFIELD LineFields[] = {
    {LC_DATABITS, IDC_LB_DATABITS5, 5, 4},
    {LC_PARITY, IDC_LB_PARITY_NO, 0, 5},
    {LC_STOPBITS, IDC_LB_STOPBITS1, 0, 3},
};

static const DEVDLG LineBitsDlg = {
    InitLineBits, TRUE, SetLineBitVals, OKMODE_DISMISS_IF_ZERO, 0, NULL,
};

MRESULT EXPENTRY SetLineBitsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&LineBitsDlg, hwnd, (USHORT)msg, mp1, mp2);
}

// A value outside its field's range checks no button of the group; it is never taken for a
// button of the next group.
APIRET InitLineBits(HWND hwnd) {
    APIRET rc;
    ULONG ulDataLen = LINECONTROL_SIZE;

    rc = DevRequest(ASYNC_GETLINECTRL, NULL, 0, NULL, DataPacket, LINECONTROL_SIZE, &ulDataLen);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    for (const LINEFIELD& Field : LineFields) {
        BYTE bValue = DataPacket[Field.usOffset];
        if (bValue >= Field.bLowest && bValue - Field.bLowest < Field.bCount) {
            SetDlgButton(hwnd, Field.idFirst + (ULONG)(bValue - Field.bLowest));
        }
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
    return 0;
}

// A group without a checked button leaves its byte as the query left it.
APIRET SetLineBitVals(HWND hwnd) {
    APIRET rc;
    ULONG ulParmLen = LINECONTROL_SIZE;
    BYTE i;

    for (const LINEFIELD& Field : LineFields) {
        for (i = 0; i < Field.bCount; i++) {
            if (ButtonCheck(hwnd, Field.idFirst + i) == 1) {
                DataPacket[Field.usOffset] = (BYTE)(Field.bLowest + i);
            }
        }
    }
    rc = DevRequest(ASYNC_SETLINECTRL, DataPacket, LINECONTROL_SIZE, &ulParmLen, NULL, 0, NULL);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    return 0;
}
