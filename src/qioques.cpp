// Queue status (68h, 69h): characters in and size of the receive and transmit queues, asked
// again on UPDATE.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

static const DEVDLG QuesDlg = {InitQues, TRUE, NULL, OKMODE_DISMISS, IDC_QUE_UPDATE, InitQues};

MRESULT EXPENTRY QryIoManagDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&QuesDlg, hwnd, (USHORT)msg, mp1, mp2);
}

// Asks one queue into the packet and shows its count and size. A failed request leaves the
// packet as it was and is reported at `Site`, so the two queries have reports of their own.
static VOID ShowQueue(ULONG ulFunction, PBYTE pbPacket, ULONG idCount, ULONG idSize,
                      REPORTSITE Site, HWND hwnd) {
    ULONG DataPacketLen = RXQUEUE_SIZE;
    APIRET rc;

    rc = DevRequest(ulFunction, NULL, 0, NULL, pbPacket, RXQUEUE_SIZE, &DataPacketLen);
    if (rc != 0) {
        ReportError(rc, Site, hwnd);
    }
    WinSetDlgItemShort(hwnd, idCount,
                       (USHORT)(pbPacket[RXQUEUE_CCH] | pbPacket[RXQUEUE_CCH + 1] << 8), FALSE);
    WinSetDlgItemShort(hwnd, idSize, (USHORT)(pbPacket[RXQUEUE_CB] | pbPacket[RXQUEUE_CB + 1] << 8),
                       FALSE);
}

// One packet serves both queries and is not cleared between them: when only the transmit query
// fails, its fields repeat the receive counts. Each pass starts from zero, so a pass whose
// requests both fail shows empty queues rather than stale memory.
APIRET InitQues(HWND hwnd) {
    BYTE abQueue[RXQUEUE_SIZE] = {0};

    ShowQueue(ASYNC_GETINQUECOUNT, abQueue, IDC_QUE_RCV_COUNT, IDC_QUE_RCV_SIZE, REPORT_HERE, hwnd);
    ShowQueue(ASYNC_GETOUTQUECOUNT, abQueue, IDC_QUE_XMT_COUNT, IDC_QUE_XMT_SIZE, REPORT_HERE,
              hwnd);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
    return 0;
}
