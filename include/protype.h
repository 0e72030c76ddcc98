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
