// Bit rate: the current rate (61h) shown in a spin button of fixed rates, the chosen one sent
// with 41h on OK.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static PCSZ spinSelect[BITRATE_ENTRIES] = {
    "1200", "1800", "2000", "2400", "3600", "4800", "7200", "9600", "19200", "38400", "57600",
};

static const DEVDLG BitRateDlg = {
    [](HWND hwnd) -> ULONG { return InitializeSpinButton(hwnd); },
    FALSE,
    [](HWND hwnd) -> ULONG { return SetBiteRate(hwnd); },
    OKMODE_DISMISS_IF_ZERO,
    0,
    NULL,
};

MRESULT EXPENTRY SetBitRateDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&BitRateDlg, hwnd, (USHORT)msg, mp1, mp2);
}

// Shows the current rate if it is one of the table's; otherwise the first entry stays shown
// and OK gets the focus.
BOOL InitializeSpinButton(HWND hwnd) {
    USHORT usBitRate;
    CHAR buffer[BITRATE_TEXT_SIZE];
    ULONG ArrayIndex;

    if (!WinSendDlgItemMsg(hwnd, IDC_BITRATE_SPIN, SPBM_SETARRAY, MPFROMP(spinSelect),
                           MPFROMLONG(BITRATE_ENTRIES))) {
        return FALSE;
    }
    usBitRate = Get_IOCTL_Bit_Rate(hwnd);
    std::snprintf(buffer, sizeof buffer, "%u", (unsigned)usBitRate);
    for (ArrayIndex = 0; ArrayIndex < BITRATE_ENTRIES; ArrayIndex++) {
        if (std::strcmp(spinSelect[ArrayIndex], buffer) == 0) {
            WinSendDlgItemMsg(hwnd, IDC_BITRATE_SPIN, SPBM_SETCURRENTVALUE, MPFROMLONG(ArrayIndex),
                              MPVOID);
            return TRUE;
        }
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
    return TRUE;
}

// Sends the shown entry. The spin button reports its index, not its text; an index outside
// the table sends nothing.
USHORT SetBiteRate(HWND hwnd) {
    ULONG ArrayIndex = 0;
    USHORT usBitRate;

    WinSendDlgItemMsg(hwnd, IDC_BITRATE_SPIN, SPBM_QUERYVALUE, MPFROMP(&ArrayIndex),
                      MPFROM2SHORT(0, 0));
    if (ArrayIndex < BITRATE_ENTRIES) {
        usBitRate = (USHORT)std::strtoul(spinSelect[ArrayIndex], NULL, 10);
        Set_IOCTL_Bit_Rate(usBitRate, hwnd);
    }
    return 0;
}

VOID Set_IOCTL_Bit_Rate(USHORT BitRate, HWND hwnd) {
    APIRET rc;
    ULONG ulParmLen = BITRATE_PACKET_SIZE;

    rc = DevRequest(ASYNC_SETBAUDRATE, &BitRate, BITRATE_PACKET_SIZE, &ulParmLen, NULL, 0, NULL);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
}

// The rate as the second request left it: 0 when the driver filled nothing.
USHORT Get_IOCTL_Bit_Rate(HWND hwnd) {
    APIRET rc;
    USHORT usBitRate = 0;
    ULONG ulDataLen = BITRATE_PACKET_SIZE;

    rc = DevRequest(ASYNC_GETBAUDRATE, NULL, 0, NULL, &usBitRate, BITRATE_PACKET_SIZE, &ulDataLen);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    return usBitRate;
}
