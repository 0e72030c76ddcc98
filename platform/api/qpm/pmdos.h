// Control-program services as the program calls them: devices, tones and process exit.
#pragma once

#include "qpm/pmtypes.h"

// ---- Return codes -------------------------------------------------------------------------
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1 // category other than 1
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6     // handle not open
#define ERROR_BAD_COMMAND 22       // function unknown to the driver or impossible on this port
#define ERROR_GEN_FAILURE 31       // device failure: I/O error, lost connection, time-out
#define ERROR_INVALID_PARAMETER 87 // packet too short, or a value the port cannot take
#define ERROR_DEVICE_IN_USE 99     // held by another process
#define ERROR_OPEN_FAILED 110      // no such device

// ---- DosOpen ---------------------------------------------------------------------------
#define FILE_NORMAL 0x0000
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYNONE 0x0040
#define FILE_EXISTED 1

// ---- Exit list and exit ------------------------------------------------------------------
#define EXLST_ADD 1
#define EXLST_REMOVE 2
#define EXLST_EXIT 3
#define EXIT_THREAD 0
#define EXIT_PROCESS 1

typedef VOID(APIENTRY* PFNEXITLIST)(ULONG);

APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2);
APIRET DosClose(HFILE hFile);
APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                   PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen);
// The data path (the program does not use it). Neither call waits: DosWrite queues what the port
// can take now, DosRead gives what has arrived; each says in *pcbActual how much.
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET DosWrite(HFILE hFile, PVOID pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET DosBeep(ULONG frequency, ULONG duration);
APIRET DosExitList(ULONG ordercode, PFNEXITLIST pfn);
[[noreturn]] VOID DosExit(ULONG action, ULONG result);
