// Flag bytes shown as radio buttons: single bits with a button for each value, and two-bit
// fields with a button for each value they can take. On OK only the bits a dialog lets the
// operator change are written, one at a time, so every other bit of the byte keeps its value.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

static USHORT TwoBitValue(const TWOBITFIELD* pField, BYTE bFlags) {
    return (USHORT)(BitSet(pField->usLowBit, bFlags) | BitSet(pField->usLowBit + 1, bFlags) << 1);
}

// Every bit selects one of its buttons; a field's value selects its button, or none.
VOID ShowFlagByte(HWND hwnd, PCFLAGBYTE pFlags, BYTE bFlags) {
    USHORT i;
    ULONG idButton;

    for (i = 0; i < pFlags->cRows; i++) {
        const BITROW* pRow = &pFlags->pRows[i];
        SetDlgButton(hwnd, BitSet(pRow->usBit, bFlags) ? pRow->idSet : pRow->idClear);
    }
    for (i = 0; i < pFlags->cFields; i++) {
        idButton = pFlags->pFields[i].aidValue[TwoBitValue(&pFlags->pFields[i], bFlags)];
        if (idButton != 0) {
            SetDlgButton(hwnd, idButton);
        }
    }
}

static VOID PutBit(USHORT usBit, BOOL fSet, PBYTE pbFlags) {
    if (fSet) {
        SetBit(usBit, (PULONG)pbFlags);
    } else {
        ClearBit(usBit, (PULONG)pbFlags);
    }
}

VOID StoreFlagByte(HWND hwnd, PCFLAGBYTE pFlags, PBYTE pbFlags) {
    USHORT i;
    USHORT usValue;
    BOOL fAsked;

    for (i = 0; i < pFlags->cRows; i++) {
        const BITROW* pRow = &pFlags->pRows[i];
        if (pRow->idAsked != 0) {
            fAsked = ButtonCheck(hwnd, pRow->idAsked) == 1;
            PutBit(pRow->usBit, pRow->idAsked == pRow->idSet ? fAsked : !fAsked, pbFlags);
        }
    }
    for (i = 0; i < pFlags->cFields; i++) {
        const TWOBITFIELD* pField = &pFlags->pFields[i];
        for (usValue = 0; usValue < 4; usValue++) {
            if (pField->aidValue[usValue] != 0 &&
                ButtonCheck(hwnd, pField->aidValue[usValue]) == 1) {
                PutBit(pField->usLowBit, usValue & 1, pbFlags);
                PutBit(pField->usLowBit + 1, usValue >> 1, pbFlags);
            }
        }
    }
}
