// The program's shared globals, declared once; each is defined in the module named beside it.
#pragma once

#include "quorvel.h"

// quorvel
extern HAB hab;
extern HMQ hmq;
extern HWND hwndMainFrame;
extern HWND hwndMain; // owner of every dialog
extern QMSG qmsg;
extern CHAR szClientClass1[CLASSNAME_SIZE];

// ioctlcmd
extern SHORT sIdDlg; // the dialog MainCommand opened last

// comproc
extern HFILE HandleComm; // the open port, 0 while none is open
// A setting dialog views this as its own packet type from its query to its set request; it is
// aligned for any packet type.
extern BYTE DataPacket[DATAPACKET_SIZE];
extern CHAR PrintBuf[PRINTBUF_SIZE];
extern const USHORT SetBitMaskTbl[BIT_TABLE_SIZE];
extern const USHORT ClrBitMaskTbl[BIT_TABLE_SIZE];

// comsel
extern COMMSTRUCT CommStruct[COMM_PORTS]; // entry i belongs to radio button IDC_COM1 + i
