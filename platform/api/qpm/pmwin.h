// Window and dialog services as the program calls them.
//
// Message and style numbers that the program relies on are fixed here once; the dialog manager,
// the resource compiler and both front ends take them from this header.
#pragma once

#include "qpm/pmtypes.h"

// ---- Special windows ----------------------------------------------------------------------
#define HWND_DESKTOP ((HWND)1)

// ---- Messages ---------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SETFOCUS 0x000F
#define WM_COMMAND 0x0020
#define WM_PAINT 0x0023
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
// The two words of mp1 are the control's id (low) and its notification code (high).
// MPFROM2SHORT(100, EN_CHANGE) gives 0x00040064, from which SHORT1FROMMP takes 100 and
// SHORT2FROMMP takes 4.
#define WM_CONTROL 0x0030
// The answer matters: TRUE says that the procedure has set the focus itself, FALSE leaves the
// choice of control to the dialog manager.
#define WM_INITDLG 0x003B
#define WM_CHAR 0x007A

// Button messages.
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125

// Entry field messages.
#define EM_SETTEXTLIMIT 0x0143

// Spin button messages.
#define SPBM_QUERYVALUE 0x0205
#define SPBM_SETARRAY 0x0206
#define SPBM_SETCURRENTVALUE 0x0208

// Notification codes carried in the high word of WM_CONTROL's mp1.
#define BN_CLICKED 1
#define EN_CHANGE 4
#define SPBN_UPARROW 0x020A
#define SPBN_DOWNARROW 0x020B
#define SPBN_CHANGE 0x020D

// Sources of WM_COMMAND, carried in the low word of mp2.
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

// Dialog results and standard ids.
#define DID_OK 1
// Serves as a push button's command id as well as a dialog result, so a dialog's further buttons
// need ids other than 1 and 2.
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

// ---- Styles -------------------------------------------------------------------------------
#define WS_VISIBLE 0x80000000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL

#define CS_SIZEREDRAW 0x00000004UL
#define CS_CLIPCHILDREN 0x20000000UL

// Control styles stay in the low 16 bits and the WS_ styles in the high 16, so both can be ORed
// into one value. A low value has meaning only for its own kind of control: 0x0001 is SS_TEXT or
// SPBS_READONLY.
#define BS_PUSHBUTTON 0x0000UL
#define BS_RADIOBUTTON 0x0004UL
// The button kinds are numbers, not flags: 5 contains the bit of BS_RADIOBUTTON (4), so a kind
// must be compared as a whole and not tested with a single AND.
#define BS_AUTORADIOBUTTON 0x0005UL
#define BS_DEFAULT 0x0400UL

#define ES_AUTOSCROLL 0x0004UL
#define ES_MARGIN 0x0008UL
#define ES_READONLY 0x0040UL

#define SS_TEXT 0x0001UL
#define SS_FGNDRECT 0x0005UL
#define DT_CENTER 0x0100UL

#define SPBS_READONLY 0x0001UL
#define SPBS_MASTER 0x0010UL

// Frame creation flags.
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX 0x00000030UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
// The union of the flags above: 0x003F for title bar, system menu, menu, border and min/max
// buttons, 0x0C00 for shell position and task list, 0xC000 for icon and accelerators.
#define FCF_STANDARD 0x0000CC3FUL

// ---- Colours, alarms, message boxes ---------------------------------------------------------
#define CLR_BLUE 1L

#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2

#define MB_OK 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
// The icons are values of one field and exclude each other: ORing the question (0x10) with the
// exclamation (0x20) yields this asterisk (0x30).
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_ERROR MB_ICONHAND
#define MBID_OK 1
// Compare it unsigned: stored in a SHORT it turns into -1 and no longer equals 0xFFFF.
#define MBID_ERROR 0xFFFF

// ---- Operations ----------------------------------------------------------------------------
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
BOOL WinDestroyWindow(HWND hwnd);

// Answers FALSE on WM_QUIT, which is what ends a message loop.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Runs the window procedure and returns its answer, while WinPostMsg only queues the message and
// returns at once.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
BOOL WinEndPaint(HPS hps);

// Returns only after the dialog has ended, with the result that was given to WinDismissDlg.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
// The result goes through a SHORT even when fSigned is FALSE, so 40000 arrives as -25536 and has
// to be cast to USHORT before use.
BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT psResult, BOOL fSigned);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);

LONG WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
LONG WinLoadMessage(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);
