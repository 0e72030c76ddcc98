// Prototypes of the program's routines, module by module.
#pragma once

#include "quorvel.h"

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
VOID ReportError(APIRET rc, ULONG ulLine, PCSZ pszSourcePath, HWND hwnd);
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
