// The device control block's read-modify-write, written once for all its dialogs: 73h fills
// the shared packet storage when a dialog opens, the dialog changes only its own fields there,
// and 53h sends the same storage back on OK. CANCEL sends nothing. A failed request is reported
// at the site the dialog's own module hands in, so each report names that module.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

// A failed query leaves the storage as the last request of any dialog left it.
APIRET QueryDcb(REPORTSITE Site, HWND hwnd) {
    ULONG ulDataLen = DCB_SIZE;
    APIRET rc;

    rc = DevRequest(ASYNC_GETDCBINFO, NULL, 0, NULL, DataPacket, DCB_SIZE, &ulDataLen);
    if (rc != 0) {
        ReportError(rc, Site, hwnd);
    }
    return rc;
}

// cbParm is DCB_SIZE, or DCB_FIELDS_SIZE to leave the trailing filler byte behind.
APIRET SendDcb(ULONG cbParm, REPORTSITE Site, HWND hwnd) {
    ULONG ulParmLen = cbParm;
    APIRET rc;

    rc = DevRequest(ASYNC_SETDCBINFO, DataPacket, cbParm, &ulParmLen, NULL, 0, NULL);
    if (rc != 0) {
        ReportError(rc, Site, hwnd);
    }
    return rc;
}

USHORT DcbWord(USHORT usOffset) {
    return (USHORT)(DataPacket[usOffset] | DataPacket[usOffset + 1] << 8);
}

VOID PutDcbWord(USHORT usOffset, USHORT usValue) {
    DataPacket[usOffset] = (BYTE)(usValue & 0xFF);
    DataPacket[usOffset + 1] = (BYTE)(usValue >> 8);
}

// ---- Dialogs of one flag byte --------------------------------------------------------------

APIRET InitDcbFlags(PCDCBFLAGS pDcbFlags, REPORTSITE Site, HWND hwnd) {
    QueryDcb(Site, hwnd);
    ShowFlagByte(hwnd, &pDcbFlags->Flags, DataPacket[pDcbFlags->usOffset]);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
    return 0;
}

// A failed request keeps the dialog open with the operator's choices; OK again applies them
// again to the storage and resends it.
APIRET SetDcbFlags(PCDCBFLAGS pDcbFlags, REPORTSITE Site, HWND hwnd) {
    StoreFlagByte(hwnd, &pDcbFlags->Flags, &DataPacket[pDcbFlags->usOffset]);
    return SendDcb(DCB_SIZE, Site, hwnd);
}

// ---- Dialogs of two numeric fields ---------------------------------------------------------

static USHORT NumberField(PCDCBNUMBERS pNumbers, USHORT usOffset) {
    return pNumbers->fWord ? DcbWord(usOffset) : DataPacket[usOffset];
}

// The values are shown before the limit is set; every value fits it.
APIRET InitDcbNumbers(PCDCBNUMBERS pNumbers, REPORTSITE Site, HWND hwnd) {
    APIRET rc;
    USHORT i;

    rc = QueryDcb(Site, hwnd);
    for (i = 0; i < 2; i++) {
        WinSetDlgItemShort(hwnd, pNumbers->aidEntry[i],
                           NumberField(pNumbers, pNumbers->ausOffset[i]), FALSE);
    }
    for (i = 0; i < 2; i++) {
        WinSendDlgItemMsg(hwnd, pNumbers->aidEntry[i], EM_SETTEXTLIMIT,
                          MPFROMSHORT(pNumbers->usTextLimit), MPVOID);
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, pNumbers->idFocus));
    return rc;
}

// A text that is no unsigned number of 16 bits (empty, other characters, above 65535) leaves
// its field as queried; the packet is sent in any case. A character field takes the low eight
// bits of the number, and no neighbouring byte changes.
APIRET SetDcbNumbers(PCDCBNUMBERS pNumbers, REPORTSITE Site, HWND hwnd) {
    SHORT sValue;
    USHORT i;

    for (i = 0; i < 2; i++) {
        if (!WinQueryDlgItemShort(hwnd, pNumbers->aidEntry[i], &sValue, FALSE)) {
            continue;
        }
        if (pNumbers->fWord) {
            PutDcbWord(pNumbers->ausOffset[i], (USHORT)sValue);
        } else {
            DataPacket[pNumbers->ausOffset[i]] = (BYTE)((USHORT)sValue & 0xFF);
        }
    }
    return SendDcb(pNumbers->cbSet, Site, hwnd);
}
