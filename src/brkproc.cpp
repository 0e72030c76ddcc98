// Break: switch the break condition of the open port on (4Bh) or off (45h), each confirmed with
// OK in a dialog of its own. The two halves differ only in the function.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#define BREAK_DATA_SIZE 1 // the driver's reply; the program does not read it

static const DEVDLG SetBrkOffDlg = {
    NULL, FALSE, SetBreakOff, OKMODE_DISMISS, 0, NULL,
};
static const DEVDLG SetBrkOnDlg = {
    NULL, FALSE, SetBreakOn, OKMODE_DISMISS, 0, NULL,
};

MRESULT EXPENTRY SetBrkOffDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&SetBrkOffDlg, hwnd, (USHORT)msg, mp1, mp2);
}

MRESULT EXPENTRY SetBrkOnDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&SetBrkOnDlg, hwnd, (USHORT)msg, mp1, mp2);
}

// Each request routine hands in the site of its own report.
static APIRET BreakRequest(ULONG ulFunction, REPORTSITE Site, HWND hwnd) {
    APIRET rc;
    BYTE bReply = 0;
    ULONG ulReplyLen = BREAK_DATA_SIZE;

    rc = DevRequest(ulFunction, NULL, 0, NULL, &bReply, BREAK_DATA_SIZE, &ulReplyLen);
    if (rc != 0) {
        ReportError(rc, Site, hwnd);
    }
    return rc;
}

APIRET SetBreakOff(HWND hwnd) {
    return BreakRequest(ASYNC_SETBREAKOFF, REPORT_HERE, hwnd);
}

APIRET SetBreakOn(HWND hwnd) {
    return BreakRequest(ASYNC_SETBREAKON, REPORT_HERE, hwnd);
}
