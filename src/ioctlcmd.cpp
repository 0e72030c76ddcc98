// Menu command dispatch: each command opens its dialog, modal and owned by the client window.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

SHORT sIdDlg;

// One row per dialog; a command without a row (a menu bar item, an accelerator) opens nothing.
static const DLGCOMMAND DlgCommandTbl[] = {
    {IDM_PORT_SELECTION, IDD_COMSEL, ComSelectDlgProc},
    {IDM_SET_BIT_RATE, IDD_SETBITRATE, SetBitRateDlgProc},
    {IDM_SET_LINE_BITS, IDD_SETLINEBITS, SetLineBitsDlgProc},
    {IDM_SET_EXT_BIT_RATE, IDD_SETEXTBITRATE, SetExtendBitDlgProc},
    {IDM_SET_MODEM_CTL_SIGS, IDD_SETMODCTLSIGS, SetModCntlSigsDlgProc},
    {IDM_QRY_MODEM_INP_SIGS, IDD_QRYMODINPSIGS, QryModInpSigsDlgProc},
    {IDM_XMT_BYTE_IMMEDIATE, IDD_XMTBYTEIMMED, XmtByteImmedDlgProc},
    {IDM_BEHAVE_XOFF_RECEIVED, IDD_BEHAVEXOFF, BehaveXoffRcvdDlgProc},
    {IDM_BEHAVE_XON_RECEIVED, IDD_BEHAVEXON, BehaveXonRcvdDlgProc},
    {IDM_SET_BREAK_OFF, IDD_SETBRKOFF, SetBrkOffDlgProc},
    {IDM_SET_BREAK_ON, IDD_SETBRKON, SetBrkOnDlgProc},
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
