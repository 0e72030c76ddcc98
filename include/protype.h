// Prototypes of the program's routines, module by module.
#pragma once

#include "quorvel.h"

#include "devfamily.h"

// quorvel: start-up, main window, exit routine.
MRESULT EXPENTRY Client1WndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
VOID MainPaint(ULONG color, HWND hwnd);
VOID APIENTRY ExitProc(ULONG usTermCode);

// ioctlcmd: menu command dispatch.
VOID MainCommand(MPARAM mp1, MPARAM mp2);

// comproc: shared routines.
VOID InitDlgData(VOID);
SHORT MessageBox(HWND hwndOwner, SHORT idMsg, SHORT fsStyle, BOOL fBeep);
VOID WinDebugMsg(PUCHAR DebugMsg, HWND hwnd);
VOID ReportError(APIRET rc, REPORTSITE Site, HWND hwnd);
APIRET DevRequest(ULONG ulFunction, PVOID pParm, ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData,
                  ULONG cbDataLenMax, PULONG pcbDataLen);
BOOL CommPortOpen(HWND hwnd);
USHORT BitSet(USHORT BitPos, ULONG Val);
USHORT SetBit(USHORT BitPos, PULONG Val);
USHORT ClearBit(USHORT BitPos, PULONG Val);
APIRET SetDlgButton(HWND hwnd, ULONG ButtonID);
USHORT ButtonCheck(HWND hwnd, ULONG ButtonID);
MRESULT DevDlgProc(PCDEVDLG pDevDlg, HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// comsel: port selection.
MRESULT EXPENTRY ComSelectDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET WmInitComSelect(HWND hwnd);
APIRET OpenComPort(HWND hwnd);

// bitrate: bit rate.
MRESULT EXPENTRY SetBitRateDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL InitializeSpinButton(HWND hwnd);
USHORT SetBiteRate(HWND hwnd);
VOID Set_IOCTL_Bit_Rate(USHORT BitRate, HWND hwnd);
USHORT Get_IOCTL_Bit_Rate(HWND hwnd);

// linebits: data bits, parity and stop bits.
MRESULT EXPENTRY SetLineBitsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET InitLineBits(HWND hwnd);
APIRET SetLineBitVals(HWND hwnd);

// smctlsig: modem control signals.
MRESULT EXPENTRY SetModCntlSigsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET InitModCtlSigs(HWND hwnd);
APIRET SetModCtlSigs(HWND hwnd);

// exbtrate: extended bit rate.
MRESULT EXPENTRY SetExtendBitDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET InitExtendedBitRate(HWND hwnd);
APIRET SetExtendedBitRates(HWND hwnd);

// qminsigs: modem input signals.
MRESULT EXPENTRY QryModInpSigsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET InitModInpSigs(HWND hwnd);

// flowctl: manual flow control.
MRESULT EXPENTRY XmtByteImmedDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY BehaveXoffRcvdDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY BehaveXonRcvdDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET SendByteImmediate(HWND hwnd);
APIRET SetXoffReceived(HWND hwnd);
APIRET SetXonReceived(HWND hwnd);

// brkproc: break.
MRESULT EXPENTRY SetBrkOffDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SetBrkOnDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET SetBreakOff(HWND hwnd);
APIRET SetBreakOn(HWND hwnd);

// pollevt: the polled event dialogs' one query and display.
APIRET InitPolledEvent(PCPOLLEVT pEvt, REPORTSITE Site, HWND hwnd);

// qcomsts, qxmtsts, qcomerr, qcomevt: polled events.
MRESULT EXPENTRY QryCommStsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY QryXmtDataStsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY QryCommErrDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY QryCommEvtInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET Init_Comm_Status(HWND hwnd);
APIRET InitXmtDataSts(HWND hwnd);
APIRET InitCommErr(HWND hwnd);
APIRET InitCommEvt(HWND hwnd);

// qioques: queue status.
MRESULT EXPENTRY QryIoManagDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET InitQues(HWND hwnd);

// flagbits: flag bytes shown as radio buttons.
VOID ShowFlagByte(HWND hwnd, PCFLAGBYTE pFlags, BYTE bFlags);
VOID StoreFlagByte(HWND hwnd, PCFLAGBYTE pFlags, PBYTE pbFlags);

// emodparm: enhanced mode parameters.
MRESULT EXPENTRY EnhancedModeParamsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET InitModeParams(HWND hwnd);
APIRET SetModeParams(HWND hwnd);

// dcbcomm: the device control block's read-modify-write, shared by its dialogs.
APIRET QueryDcb(REPORTSITE Site, HWND hwnd);
APIRET SendDcb(ULONG cbParm, REPORTSITE Site, HWND hwnd);
USHORT DcbWord(USHORT usOffset);
VOID PutDcbWord(USHORT usOffset, USHORT usValue);
APIRET InitDcbFlags(PCDCBFLAGS pDcbFlags, REPORTSITE Site, HWND hwnd);
APIRET SetDcbFlags(PCDCBFLAGS pDcbFlags, REPORTSITE Site, HWND hwnd);
APIRET InitDcbNumbers(PCDCBNUMBERS pNumbers, REPORTSITE Site, HWND hwnd);
APIRET SetDcbNumbers(PCDCBNUMBERS pNumbers, REPORTSITE Site, HWND hwnd);

// dcbflgs1, dcbflgs2, dcbflgs3: the handshake, flow control and timeout processing bytes.
MRESULT EXPENTRY DcbFlags1DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DcbFlags2DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DcbFlags3DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET InitFlags1Params(HWND hwnd);
APIRET SetFlags1Params(HWND hwnd);
APIRET InitFlags2Params(HWND hwnd);
APIRET SetFlags2Params(HWND hwnd);
APIRET InitFlags3Params(HWND hwnd);
APIRET SetFlags3Params(HWND hwnd);

// dcbtmout, dcbreplc, dcbonoff: timeouts, replacement characters, XON and XOFF characters.
MRESULT EXPENTRY DcbRdWrTimeoutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DcbErrBrkReplaceDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DcbXonXoffCharDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
APIRET InitRdWrTmoutVals(HWND hwnd);
APIRET SetRdWrTmoutVals(HWND hwnd);
APIRET InitErrBrkReplace(HWND hwnd);
APIRET SetErrBrkReplaceChars(HWND hwnd);
APIRET InitOnOffReplace(HWND hwnd);
APIRET SetOnOffReplaceChars(HWND hwnd);
