// Menu command dispatch: each command opens its dialog, modal and owned by the client window.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

SHORT sIdDlg;

// One row per dialog; a command without a row (a menu bar item, an accelerator) opens nothing.
static const DLGCOMMAND DlgCommandTbl[] = {
    {IDM_PORT_SELECTION, IDD_COMSEL, ComSelectDlgProc},
    {IDM_SET_BIT_RATE, IDD_SETBITRATE, SetBitRateDlgProc},
};

VOID MainCommand(MPARAM mp1, MPARAM /*mp2*/) {
    USHORT usCommand = SHORT1FROMMP(mp1);

    for (const DLGCOMMAND& Row : DlgCommandTbl) {
        if (Row.usCommand == usCommand) {
            sIdDlg = (SHORT)Row.usIdDlg;
            WinDlgBox(HWND_DESKTOP, hwndMain, Row.pfnDlgProc, NULLHANDLE, (ULONG)sIdDlg, &sIdDlg);
            return;
        }
    }
}
