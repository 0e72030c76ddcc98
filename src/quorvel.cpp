// Start-up, the main window and the exit routine.
#include "quorvel.h"

#include "extern.h"
#include "protype.h"

HAB hab;
HMQ hmq;
HWND hwndMainFrame;
HWND hwndMain;
QMSG qmsg;
CHAR szClientClass1[CLASSNAME_SIZE];

// Failures once the exit routine is registered: it releases queue and anchor block later.
static LONG StartFailed(VOID) {
    MessageBox(HWND_DESKTOP, IDMSG_STARTUP_FAILED, MB_OK | MB_ICONHAND, TRUE);
    return 0;
}

LONG main(VOID) {
    ULONG flCreate = FCF_STANDARD;

    hab = WinInitialize(0);
    if (hab == 0) {
        DosBeep(STARTUP_BEEP_HZ, STARTUP_BEEP_MS);
        return STARTUP_FAILED;
    }
    hmq = WinCreateMsgQueue(hab, 0);
    if (hmq == 0) {
        DosBeep(STARTUP_BEEP_HZ, STARTUP_BEEP_MS);
        WinTerminate(hab);
        return STARTUP_FAILED;
    }
    if (DosExitList(EXLST_ADD, ExitProc) != 0) {
        MessageBox(HWND_DESKTOP, IDMSG_NO_EXIT_LIST, MB_OK | MB_ICONHAND, TRUE);
        DosExit(EXIT_PROCESS, STARTUP_FAILED);
    }
    if (WinLoadString(hab, NULLHANDLE, IDS_CLIENT_CLASS, CLASSNAME_SIZE, szClientClass1) == 0) {
        return StartFailed();
    }
    if (!WinRegisterClass(hab, szClientClass1, Client1WndProc, CS_SIZEREDRAW | CS_CLIPCHILDREN,
                          0)) {
        return StartFailed();
    }
    hwndMainFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flCreate, szClientClass1, NULL,
                                       WS_VISIBLE, NULLHANDLE, ID_MAINWND, &hwndMain);
    if (hwndMainFrame == NULLHANDLE) {
        return StartFailed();
    }
    WinSetWindowText(hwndMainFrame, szClientClass1);
    InitDlgData();

    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }

    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

// Runs once at process end, whatever ended it; after a normal end queue and anchor block are
// already gone and these releases find nothing. The open port ends with the process.
VOID APIENTRY ExitProc(ULONG /*usTermCode*/) {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    DosExitList(EXLST_EXIT, ExitProc);
}

MRESULT EXPENTRY Client1WndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch ((USHORT)msg) {
    case WM_PAINT:
        MainPaint(CLR_BLUE, hwnd);
        return MRFROMLONG(0);

    case WM_COMMAND:
        MainCommand(mp1, mp2);
        return MRFROMLONG(0);

    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

VOID MainPaint(ULONG color, HWND hwnd) {
    RECTL rclUpdate;
    HPS hps;

    hps = WinBeginPaint(hwnd, NULLHANDLE, &rclUpdate);
    WinFillRect(hps, &rclUpdate, (LONG)color);
    WinEndPaint(hps);
}
