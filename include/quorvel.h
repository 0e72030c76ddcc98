// Common declarations of the program's modules: the platform, the ids, the shared types.
#pragma once

#include "qpm/qpm.h"

#include "constant.h"
#include "ioctldlg.h"
#include "wnd_mids.h"
#include "wnd_sids.h"

#include <cstddef>

// One port of the port selection dialog.
typedef struct _COMMSTRUCT {
    HFILE CommHandle;              // the port's handle while the program has it open, else 0
    CHAR CommName[COMM_NAME_SIZE]; // the device name given to DosOpen
} COMMSTRUCT;
typedef COMMSTRUCT* PCOMMSTRUCT;

// One row of the command dispatch: a menu command and the dialog it opens.
typedef struct _DLGCOMMAND {
    USHORT usCommand;
    USHORT usIdDlg;
    PFNWP pfnDlgProc;
} DLGCOMMAND;

// A step of a device dialog: its initialisation, its OK action or its extra command.
typedef ULONG (*PFNDLGSTEP)(HWND hwnd);

// What a device dialog does with OK.
#define OKMODE_DISMISS_IF_ZERO 0 // run the step; dismiss when it answers 0
#define OKMODE_DISMISS 1         // run the step (if any), ignore its answer, dismiss
#define OKMODE_STAY_OPEN 2       // run the step, ignore its answer, stay open

// The parts by which one device dialog differs from the others; DevDlgProc does the rest: the
// open-port guard at WM_INITDLG, WM_CONTROL consumed, OK, CANCEL (also Esc), the extra command,
// and WinDefDlgProc for every other message. A device dialog procedure is then one line,
//   return DevDlgProc(&ItsDlg, hwnd, (USHORT)msg, mp1, mp2);
// with its steps wrapped where their result type is not ULONG, e.g.
//   [](HWND hwnd) -> ULONG { return SetBiteRate(hwnd); }
typedef struct _DEVDLG {
    PFNDLGSTEP pfnInit;  // run once a port is known to be open; NULL for none
    BOOL fInitAnswer;    // WM_INITDLG's answer after pfnInit: TRUE when it set the focus
    PFNDLGSTEP pfnOk;    // NULL: OK only dismisses
    USHORT usOkMode;     // OKMODE_*
    USHORT usExtraCmd;   // a further push button's command id; 0 for none
    PFNDLGSTEP pfnExtra; // run on usExtraCmd; the dialog stays open
} DEVDLG;
typedef const DEVDLG* PCDEVDLG;

// Where an error report comes from: the line of the reporting statement and the path of its
// source file, in the drive-and-backslash form that WinDebugMsg strips to the bare file name.
typedef struct _REPORTSITE {
    ULONG ulLine;
    PCSZ pszSourcePath;
} REPORTSITE;

// The site of the statement that names it. A shared routine that reports for a dialog takes its
// site from the dialog's own module, so each report names the module and line of its request.
#define REPORT_HERE (REPORTSITE{__LINE__, REPORT_SOURCE_DIR __FILE_NAME__})

// The error report of a failing request: its return code, the line of this statement and the
// name of this source file, shown in the "Debug Message" box owned by `hwnd`.
#define REPORT_ERROR(rc, hwnd) ReportError((rc), REPORT_HERE, (hwnd))
