// Extended bit rate: the current rate with its fraction and the driver's minimum and maximum as
// queried with 63h; OK sends the typed rate and fraction with 43h, and the rest of the packet
// as the query left it.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

#include <cstring>

// QRYEXBITRATE, viewed in DataPacket from the query to the set request; little-endian words.
#define EBR_CURRENT 0
#define EBR_FRACTCURRENT 2 // sent back as a word: offset 3 carries its high byte
#define EBR_MINIMUM 4
#define EBR_FRACTMIN 6
#define EBR_MAXIMUM 8
#define EBR_FRACTMAX 10
#define QRYEXBITRATE_SIZE 12
#define EBR_EDITED_SIZE 4 // the rate and fraction words the operator edits

#define EBR_RATE_LIMIT 6
#define EBR_FRACTION_LIMIT 3

// One field of the packet shown in an entry field: a word or a byte at usOffset.
typedef struct _RATEFIELD {
    ULONG idField;
    USHORT usOffset;
    BOOL fWord;
    USHORT usLimit;
} RATEFIELD;

static const RATEFIELD RateFields[] = {
    {IDC_EBR_RATE, EBR_CURRENT, TRUE, EBR_RATE_LIMIT},
    {IDC_EBR_FRACTION, EBR_FRACTCURRENT, FALSE, EBR_FRACTION_LIMIT},
    {IDC_EBR_MINIMUM, EBR_MINIMUM, TRUE, EBR_RATE_LIMIT},
    {IDC_EBR_FRACTMIN, EBR_FRACTMIN, FALSE, EBR_FRACTION_LIMIT},
    {IDC_EBR_MAXIMUM, EBR_MAXIMUM, TRUE, EBR_RATE_LIMIT},
    {IDC_EBR_FRACTMAX, EBR_FRACTMAX, FALSE, EBR_FRACTION_LIMIT},
};

// The two fields the operator edits, each sent back as a word.
static const RATEFIELD EditedFields[] = {
    {IDC_EBR_RATE, EBR_CURRENT, TRUE, EBR_RATE_LIMIT},
    {IDC_EBR_FRACTION, EBR_FRACTCURRENT, TRUE, EBR_FRACTION_LIMIT},
};

// Offsets 0 to 3 as the query of this opening left them: a text that is no number sends its
// field as queried, also after a refused OK has put the operator's values into the packet.
static BYTE abQueried[EBR_EDITED_SIZE];

static const DEVDLG ExtendBitDlg = {
    InitExtendedBitRate, FALSE, SetExtendedBitRates, OKMODE_DISMISS_IF_ZERO, 0, NULL,
};

MRESULT EXPENTRY SetExtendBitDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return DevDlgProc(&ExtendBitDlg, hwnd, (USHORT)msg, mp1, mp2);
}

static USHORT PacketWord(USHORT usOffset) {
    return (USHORT)(DataPacket[usOffset] | DataPacket[usOffset + 1] << 8);
}

static VOID SetPacketWord(USHORT usOffset, USHORT usValue) {
    DataPacket[usOffset] = (BYTE)(usValue & 0xFF);
    DataPacket[usOffset + 1] = (BYTE)(usValue >> 8);
}

APIRET InitExtendedBitRate(HWND hwnd) {
    APIRET rc;
    ULONG ulDataLen = QRYEXBITRATE_SIZE;

    rc = DevRequest(ASYNC_EXTGETBAUDRATE, NULL, 0, NULL, DataPacket, QRYEXBITRATE_SIZE, &ulDataLen);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    std::memcpy(abQueried, DataPacket, sizeof abQueried);
    for (const RATEFIELD& Field : RateFields) {
        USHORT usValue = Field.fWord ? PacketWord(Field.usOffset) : DataPacket[Field.usOffset];
        WinSetDlgItemShort(hwnd, Field.idField, usValue, FALSE);
        WinSendDlgItemMsg(hwnd, Field.idField, EM_SETTEXTLIMIT, MPFROMSHORT(Field.usLimit), MPVOID);
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
    return rc;
}

// A text that is no unsigned number from 0 to 65535 leaves its field as queried.
APIRET SetExtendedBitRates(HWND hwnd) {
    APIRET rc;
    ULONG ulParmLen = QRYEXBITRATE_SIZE;

    for (const RATEFIELD& Field : EditedFields) {
        USHORT usValue = 0;
        if (!WinQueryDlgItemShort(hwnd, Field.idField, (PSHORT)&usValue, FALSE)) {
            usValue = (USHORT)(abQueried[Field.usOffset] | abQueried[Field.usOffset + 1] << 8);
        }
        SetPacketWord(Field.usOffset, usValue);
    }
    rc = DevRequest(ASYNC_EXTSETBAUDRATE, DataPacket, QRYEXBITRATE_SIZE, &ulParmLen, NULL, 0, NULL);
    if (rc != 0) {
        REPORT_ERROR(rc, hwnd);
    }
    return rc;
}
