// Packet layouts and member tables of the device dialog families: the polled event dialogs,
// the flag bytes shown as radio buttons, and the device control block dialogs.
#pragma once

#include "quorvel.h"

// ---- Packets, as byte offsets (integers little-endian) -------------------------------------

// Queue counts of 68h and 69h.
#define RXQUEUE_CCH 0 // characters in the queue
#define RXQUEUE_CB 2  // size of the queue
#define RXQUEUE_SIZE 4

// Enhanced mode parameters of 54h and 74h.
#define EHMODE_FLAGS 0 // EnhancedFlags; three filler bytes and Reserved follow
#define EHMODE_SIZE 8

// Device control block of 53h and 73h.
#define DCB_WRITE_TIMEOUT 0
#define DCB_READ_TIMEOUT 2
#define DCB_CTLHNDSHAKE 4
#define DCB_FLOWREPLACE 5
#define DCB_TIMEOUT 6
#define DCB_ERROR_CHAR 7
#define DCB_BREAK_CHAR 8
#define DCB_XON_CHAR 9
#define DCB_XOFF_CHAR 10
#define DCB_FIELDS_SIZE 11 // the fields without the trailing filler byte
#define DCB_SIZE 12

// ---- Polled event dialogs ------------------------------------------------------------------

#define POLL_PACKET_MAX 2 // a byte or a word

// One shown bit: the radio marked when it is 1 and the one marked when it is 0.
typedef struct _POLLROW {
    ULONG idTrue;
    ULONG idFalse;
} POLLROW;

// A member: its query, the width and preset of its packet, and one row per shown bit from
// bit 0 on.
typedef struct _POLLEVT {
    ULONG ulFunction;
    ULONG cbPacket; // 1 or 2
    USHORT usPreset;
    BOOL fClearedByRead; // the driver clears the word when it answers
    USHORT cRows;
    const POLLROW* pRows;
} POLLEVT;
typedef const POLLEVT* PCPOLLEVT;

// ---- Flag bytes shown as radio buttons -----------------------------------------------------

// One bit with a button for each value. idAsked is the one button whose check decides the bit
// on OK (it may be either); 0 for a bit that is only shown.
typedef struct _BITROW {
    USHORT usBit;
    ULONG idSet;
    ULONG idClear;
    ULONG idAsked;
} BITROW;

// Two neighbouring bits read as one value, the lower bit plus twice the upper; a value whose
// button is 0 selects none, and with none selected OK leaves both bits as they are.
typedef struct _TWOBITFIELD {
    USHORT usLowBit;
    ULONG aidValue[4];
} TWOBITFIELD;

typedef struct _FLAGBYTE {
    const BITROW* pRows;
    USHORT cRows;
    const TWOBITFIELD* pFields;
    USHORT cFields;
} FLAGBYTE;
typedef const FLAGBYTE* PCFLAGBYTE;

// ---- Device control block dialogs ----------------------------------------------------------

// A dialog that shows and changes one flag byte of the device control block.
typedef struct _DCBFLAGS {
    USHORT usOffset; // DCB_CTLHNDSHAKE, DCB_FLOWREPLACE or DCB_TIMEOUT
    FLAGBYTE Flags;
} DCBFLAGS;
typedef const DCBFLAGS* PCDCBFLAGS;

// A dialog that shows and changes two numeric fields of the device control block as unsigned
// decimal numbers in entry fields.
typedef struct _DCBNUMBERS {
    ULONG aidEntry[2];
    USHORT ausOffset[2];
    BOOL fWord;         // 16-bit fields; otherwise 8-bit ones
    USHORT usTextLimit; // characters in each entry field
    ULONG idFocus;      // the control that has the focus when the dialog opens
    ULONG cbSet;        // bytes of the packet that the set request sends
} DCBNUMBERS;
typedef const DCBNUMBERS* PCDCBNUMBERS;
