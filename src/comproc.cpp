// Routines every dialog shares: message boxes, the error report, the device request
// convention, the port guard, bit and check-mark routines and the device dialog pattern.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#include <cstdio>
#include <cstring>

// The bit routines reach a flag byte through a pointer to 32 bits, whose low byte comes first.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "packets are little-endian");

HFILE HandleComm;
alignas(ULONG) BYTE DataPacket[DATAPACKET_SIZE];
CHAR PrintBuf[PRINTBUF_SIZE];

const USHORT SetBitMaskTbl[BIT_TABLE_SIZE] = {
    0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
    0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000,
};
const USHORT ClrBitMaskTbl[BIT_TABLE_SIZE] = {
    0xFFFE, 0xFFFD, 0xFFFB, 0xFFF7, 0xFFEF, 0xFFDF, 0xFFBF, 0xFF7F,
    0xFEFF, 0xFDFF, 0xFBFF, 0xF7FF, 0xEFFF, 0xDFFF, 0xBFFF, 0x7FFF,
};

VOID InitDlgData(VOID) {
    HandleComm = 0;
}

SHORT MessageBox(HWND hwndOwner, SHORT idMsg, SHORT fsStyle, BOOL fBeep) {
    CHAR szText[MSGTEXT_SIZE];

    if (WinLoadMessage(hab, NULLHANDLE, (ULONG)idMsg, MSGTEXT_SIZE, szText) == 0) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return -1;
    }
    if (fBeep) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
    }
    return (SHORT)WinMessageBox(HWND_DESKTOP, hwndOwner, szText, NULL, MSGBOX_WINDOW_ID,
                                (ULONG)(USHORT)fsStyle);
}

// Removes the directories of the report's path, from its drive letter to its last backslash.
// A text without a backslash, or whose first backslash leaves no room for a drive letter and
// colon before it, holds no such path and is shown as it is.
VOID WinDebugMsg(PUCHAR DebugMsg, HWND hwnd) {
    CHAR* pszText = (CHAR*)DebugMsg;
    const CHAR* pszFirst = std::strchr(pszText, '\\');

    if (pszFirst != NULL && pszFirst - pszText >= 2) {
        CHAR* pszDrive = pszText + (pszFirst - pszText - 2);
        const CHAR* pszName = std::strrchr(pszText, '\\') + 1;
        std::memmove(pszDrive, pszName, std::strlen(pszName) + 1);
    }
    WinMessageBox(HWND_DESKTOP, hwnd, pszText, REPORT_TITLE, 0, MB_OK);
}

#define REPORT_FORMAT "RC=%u Line=%u\nFile: %s"

// The program's own paths always fit PrintBuf. A longer one loses its directories before the
// text is cut to fit, as WinDebugMsg would remove them anyway, so the box still ends in File:
// and the bare file name whenever that fits.
VOID ReportError(APIRET rc, REPORTSITE Site, HWND hwnd) {
    PCSZ pszPath = Site.pszSourcePath;
    const CHAR* pszLast;
    int cch;

    cch = std::snprintf(PrintBuf, sizeof PrintBuf, REPORT_FORMAT, (unsigned)rc,
                        (unsigned)Site.ulLine, pszPath);
    if (cch < 0 || (size_t)cch >= sizeof PrintBuf) {
        pszLast = std::strrchr(pszPath, '\\');
        std::snprintf(PrintBuf, sizeof PrintBuf, REPORT_FORMAT, (unsigned)rc, (unsigned)Site.ulLine,
                      pszLast != NULL ? pszLast + 1 : pszPath);
    }
    WinDebugMsg((PUCHAR)PrintBuf, hwnd);
}

// Every request goes to the driver twice with the same arguments; the second answer counts.
APIRET DevRequest(ULONG ulFunction, PVOID pParm, ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData,
                  ULONG cbDataLenMax, PULONG pcbDataLen) {
    DosDevIOCtl(HandleComm, IOCTL_ASYNC, ulFunction, pParm, cbParmLenMax, pcbParmLen, pData,
                cbDataLenMax, pcbDataLen);
    return DosDevIOCtl(HandleComm, IOCTL_ASYNC, ulFunction, pParm, cbParmLenMax, pcbParmLen, pData,
                       cbDataLenMax, pcbDataLen);
}

BOOL CommPortOpen(HWND /*hwnd*/) {
    if (HandleComm != 0) {
        return TRUE;
    }
    MessageBox(HWND_DESKTOP, IDMSG_NO_PORT, MB_OK | MB_ICONHAND, TRUE);
    return FALSE;
}

USHORT BitSet(USHORT BitPos, ULONG Val) {
    if (BitPos >= ULONG_BITS) {
        return 0;
    }
    return (USHORT)((Val >> BitPos) & 1);
}

// SetBit and ClearBit are handed a flag byte inside a packet as often as a whole 32-bit value,
// so they touch only the byte that holds the bit: nothing past the flag byte is read or written,
// and the pointer need not be aligned. Bit numbers outside the tables change nothing.
USHORT SetBit(USHORT BitPos, PULONG Val) {
    if (BitPos < BIT_TABLE_SIZE) {
        PBYTE pbByte = (PBYTE)Val + BitPos / 8;
        *pbByte = (BYTE)(*pbByte | (BYTE)(SetBitMaskTbl[BitPos] >> (BitPos / 8 * 8)));
    }
    return 0;
}

USHORT ClearBit(USHORT BitPos, PULONG Val) {
    if (BitPos < BIT_TABLE_SIZE) {
        PBYTE pbByte = (PBYTE)Val + BitPos / 8;
        *pbByte = (BYTE)(*pbByte & (BYTE)(ClrBitMaskTbl[BitPos] >> (BitPos / 8 * 8)));
    }
    return 0;
}

APIRET SetDlgButton(HWND hwnd, ULONG ButtonID) {
    WinSendDlgItemMsg(hwnd, ButtonID, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    return 0;
}

USHORT ButtonCheck(HWND hwnd, ULONG ButtonID) {
    return SHORT1FROMMR(WinSendDlgItemMsg(hwnd, ButtonID, BM_QUERYCHECK, MPVOID, MPVOID));
}

static VOID DevDlgOk(PCDEVDLG pDevDlg, HWND hwnd) {
    ULONG ulAnswer = 0;

    if (pDevDlg->pfnOk != NULL) {
        ulAnswer = pDevDlg->pfnOk(hwnd);
    }
    switch (pDevDlg->usOkMode) {
    case OKMODE_DISMISS_IF_ZERO:
        if (ulAnswer == 0) {
            WinDismissDlg(hwnd, TRUE);
        }
        break;
    case OKMODE_STAY_OPEN:
        break;
    default:
        WinDismissDlg(hwnd, TRUE);
        break;
    }
}

// The one procedure behind every device dialog: the open-port guard, the dialog's own
// initialisation, OK, CANCEL (and Esc) and an optional extra command.
MRESULT DevDlgProc(PCDEVDLG pDevDlg, HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    USHORT usCommand;

    switch (msg) {
    case WM_INITDLG:
        if (!CommPortOpen(hwnd)) {
            WinDismissDlg(hwnd, TRUE);
            return MRFROMLONG(FALSE);
        }
        if (pDevDlg->pfnInit != NULL) {
            pDevDlg->pfnInit(hwnd);
        }
        return MRFROMLONG(pDevDlg->fInitAnswer);

    case WM_CONTROL:
        return MRFROMLONG(0);

    case WM_COMMAND:
        usCommand = SHORT1FROMMP(mp1);
        if (usCommand == DID_OK) {
            DevDlgOk(pDevDlg, hwnd);
        } else if (usCommand == DID_CANCEL) {
            WinDismissDlg(hwnd, TRUE);
        } else if (pDevDlg->usExtraCmd != 0 && usCommand == pDevDlg->usExtraCmd &&
                   pDevDlg->pfnExtra != NULL) {
            pDevDlg->pfnExtra(hwnd);
        }
        return MRFROMLONG(0);

    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
