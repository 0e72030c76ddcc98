// Menu command dispatch: each command opens its dialog, modal and owned by the client window.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

// Turns a menu command into a modal dialog. MainCommand takes the command id from the message,
// searches the table for its row and runs the row's dialog procedure on the row's resource id.
// That id also stays in sIdDlg, whose address each dialog receives as its creation data.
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
    {IDM_IO_QUEUE_MANAGEMENT, IDD_QRYIOMANAG, QryIoManagDlgProc},
    {IDM_QRY_COMM_STATUS, IDD_QRYCOMMSTS, QryCommStsDlgProc},
    {IDM_QRY_XMT_DATA_STATUS, IDD_QRYXMTDATASTS, QryXmtDataStsDlgProc},
    {IDM_QRY_COMM_ERROR, IDD_QRYCOMMERR, QryCommErrDlgProc},
    {IDM_QRY_COMM_EVENT, IDD_QRYCOMMEVT, QryCommEvtInfoDlgProc},
    {IDM_ENHANCED_MODE_PARAMS, IDD_ENHMODEPARAMS, EnhancedModeParamsDlgProc},
    {IDM_DCB_RDWR_TIMEOUT, IDD_DCBRDWRTIMEOUT, DcbRdWrTimeoutDlgProc},
    {IDM_DCB_FLAGS1, IDD_DCBFLAGS1, DcbFlags1DlgProc},
    {IDM_DCB_FLAGS2, IDD_DCBFLAGS2, DcbFlags2DlgProc},
    {IDM_DCB_FLAGS3, IDD_DCBFLAGS3, DcbFlags3DlgProc},
    {IDM_DCB_ERRBRK_REPLACE, IDD_DCBERRBRKREPLACE, DcbErrBrkReplaceDlgProc},
    {IDM_DCB_XONXOFF_CHAR, IDD_DCBXONXOFFCHAR, DcbXonXoffCharDlgProc},
};

VOID MainCommand(MPARAM mp1, MPARAM /*mp2*/) {
    USHORT usCommand = SHORT1FROMMP(mp1);

    // The search stops at the first match, so a second row for the same command would never be
    // reached.
    for (const DLGCOMMAND& Row : DlgCommandTbl) {
        if (Row.usCommand == usCommand) {
            sIdDlg = (SHORT)Row.usIdDlg;
            // Presentation Manager passes &sIdDlg to the dialog procedure as mp2 of WM_INITDLG, so
            // the id is stored first. NULLHANDLE takes the template from the program's own
            // executable, and the call returns only once the dialog is dismissed.
            WinDlgBox(HWND_DESKTOP, hwndMain, Row.pfnDlgProc, NULLHANDLE, (ULONG)sIdDlg, &sIdDlg);
            return;
        }
    }
}
