// The polled event dialogs: one query of a status byte or word when the dialog opens, and one
// row of two radio buttons per bit the dialog names.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#include <cstring>

// The query goes to the driver twice, as every request does, and only the second return code
// counts. A word the driver clears when it answers would reach the second answer empty, so for
// such a word each issue has a packet of its own and the dialog shows what either answer held.
static APIRET QueryPolledEvent(PCPOLLEVT pEvt, PBYTE pbPacket, ULONG* pcbLen) {
    BYTE abFirst[POLL_PACKET_MAX];
    APIRET rc;
    ULONG i;

    if (!pEvt->fClearedByRead) {
        return DevRequest(pEvt->ulFunction, NULL, 0, NULL, pbPacket, pEvt->cbPacket, pcbLen);
    }
    std::memcpy(abFirst, pbPacket, sizeof abFirst);
    DosDevIOCtl(HandleComm, IOCTL_ASYNC, pEvt->ulFunction, NULL, 0, NULL, abFirst, pEvt->cbPacket,
                pcbLen);
    rc = DosDevIOCtl(HandleComm, IOCTL_ASYNC, pEvt->ulFunction, NULL, 0, NULL, pbPacket,
                     pEvt->cbPacket, pcbLen);
    for (i = 0; i < pEvt->cbPacket; i++) {
        pbPacket[i] = (BYTE)(pbPacket[i] | abFirst[i]);
    }
    return rc;
}

// The packet starts as the member's preset (0 for all but the transmit data status), so a query
// that fills nothing shows that preset rather than whatever memory held. The length variable
// is set to the packet's width before the request. A failure is reported from the member's own
// module, at `Site`.
APIRET InitPolledEvent(PCPOLLEVT pEvt, REPORTSITE Site, HWND hwnd) {
    BYTE abPacket[POLL_PACKET_MAX];
    ULONG DataPacketLen = pEvt->cbPacket;
    ULONG ulValue;
    APIRET rc;
    USHORT i;

    abPacket[0] = (BYTE)(pEvt->usPreset & 0xFF);
    abPacket[1] = (BYTE)(pEvt->usPreset >> 8);
    rc = QueryPolledEvent(pEvt, abPacket, &DataPacketLen);
    if (rc != 0) {
        ReportError(rc, Site, hwnd);
    }

    ulValue = abPacket[0];
    if (pEvt->cbPacket > 1) {
        ulValue |= (ULONG)abPacket[1] << 8;
    }
    for (i = 0; i < pEvt->cRows; i++) {
        SetDlgButton(hwnd, BitSet(i, ulValue) ? pEvt->pRows[i].idTrue : pEvt->pRows[i].idFalse);
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
    return 0;
}
