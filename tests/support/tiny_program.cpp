/*
 * Runs a small message-driven program whose reactions are fixed, so that tests can compare them
 * exactly. The entry point creates the window and pumps messages; the client procedure logs each
 * command and then acts on it by sounding, showing a box, running a dialog or talking to a port.
 * Dialogs are modal, so their own messages are handled before the command that opened them
 * returns. The log and paint count are static and nothing here clears them, so a second run adds
 * to the first.
 */
#include "support/tiny_program.h"

#include "qpm/pmdos.h"

const qpm::res::Bundle& TinyProgramResources();

namespace tinytest {

namespace {

// The id is the low word of mp1: 0x000200CE with second = 2 and the word "control" gives "control
// 206 2".
std::string logLine(const char* what, MPARAM mp1, USHORT second) {
    return std::string{what} + " " + std::to_string(SHORT1FROMMP(mp1)) + " " +
           std::to_string(second);
}

// Dialogs 100 and 200 share one procedure: one that has no spin button 104 is refused while it
// initialises.
MRESULT EXPENTRY probeDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    static PCSZ rates[] = {"300", "600", "1200"};
    if (msg != WM_INITDLG) {
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
    if (WinWindowFromID(hwnd, 104)) {
        WinSendDlgItemMsg(hwnd, 104, SPBM_SETARRAY, MPFROMP(rates), MPFROMLONG(3));
    } else {
        // The dismissal comes before the dialog has begun its modal loop, and 7 becomes the result
        // of WinDlgBox.
        WinDismissDlg(hwnd, 7);
    }
    // FALSE tells the system that the focus was not moved, so it goes to the default control.
    return MRFROMLONG(FALSE);
}

// Ends on OK only.
MRESULT EXPENTRY stubbornDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_CANCEL) {
        // Returning without the default procedure keeps the dialog up, since that procedure would
        // dismiss it on any command.
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Records what its controls and buttons send.
MRESULT EXPENTRY mixedDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    static PCSZ rates[] = {"1200", "2400", "9600"};
    switch (msg) {
    case WM_INITDLG:
        WinSendDlgItemMsg(hwnd, kSpin, SPBM_SETARRAY, MPFROMP(rates), MPFROMLONG(3));
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        TinyProgram::log.push_back(logLine("control", mp1, SHORT2FROMMP(mp1)));
        return nullptr;
    case WM_COMMAND:
        TinyProgram::log.push_back(logLine("command", mp1, SHORT1FROMMP(mp2)));
        // Any command ends the dialog, Cancel included, with the button's id as its result.
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

void talkToPort();

// The mixed dialog whose first plain radio button talks to COM3 once its click is logged.
MRESULT EXPENTRY portDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Runs first so that the click is already in the log if the port then holds the thread up. Any
    // notification code from this button counts, not just a click.
    const MRESULT result = mixedDialogProc(hwnd, msg, mp1, mp2);
    if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == kPlainOn) {
        talkToPort();
    }
    return result;
}

void talkToPort() {
    HFILE port = 0;
    ULONG action = 0;
    // When the open fails there is no handle to close, and the caller is not told.
    if (DosOpen("COM3", &port, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
        return;
    }
    USHORT rate = 0;
    ULONG length = 0;
    // The answer and return code are dropped: only the traffic matters. The packet is the two
    // bytes of rate.
    DosDevIOCtl(port, 1, 0x61, nullptr, 0, nullptr, &rate, sizeof rate, &length);
    DosClose(port);
}

void command(HWND hwnd, USHORT id) {
    switch (id) {
    case kPortItem:
        // Sounds before the box, because the box does not return until it is answered.
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        WinMessageBox(HWND_DESKTOP, hwnd, "No Comm Port has been selected", nullptr, 0,
                      MB_OK | MB_ICONHAND);
        break;
    case kDialogItem:
        WinDlgBox(HWND_DESKTOP, hwnd, mixedDialogProc, NULLHANDLE, kMixedDialog, nullptr);
        break;
    case 11:
        WinDlgBox(HWND_DESKTOP, hwnd, probeDialogProc, NULLHANDLE, 100, nullptr);
        break;
    case 12:
    // The accelerator shares the menu item's action, but the log still tells them apart by id.
    case 1070:
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        DosBeep(440, 50);
        break;
    case 13:
        WinMessageBox(HWND_DESKTOP, hwnd, "Line one\nline \"two\"", "Note", 0, MB_OK);
        break;
    case 14:
        WinDlgBox(HWND_DESKTOP, hwnd, probeDialogProc, NULLHANDLE, 200, nullptr);
        break;
    case 15:
        WinDlgBox(HWND_DESKTOP, hwnd, stubbornDialogProc, NULLHANDLE, 300, nullptr);
        break;
    case kPortTalkItem:
        talkToPort();
        break;
    case kPortDialogItem:
        WinDlgBox(HWND_DESKTOP, hwnd, portDialogProc, NULLHANDLE, kMixedDialog, nullptr);
        break;
    // Other ids, such as 1071 and 1072, leave only their log line.
    default:
        break;
    }
}

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        ++TinyProgram::paints;
        RECTL update;
        // Begin and end paint validate the update region; without them WM_PAINT would keep coming
        // back.
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
        WinFillRect(hps, &update, CLR_BLUE);
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_COMMAND:
        // Logged before acting, so this line precedes those of a dialog the command opens.
        TinyProgram::log.push_back(logLine("command", mp1, SHORT1FROMMP(mp2)));
        command(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

const qpm::res::Bundle& tinyBundle() {
    return TinyProgramResources();
}

LONG tinyMain() {
    const HAB hab = WinInitialize(0);
    // The queue must exist before any window is created, and it is destroyed only after the loop
    // has ended.
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Tiny", clientProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_STANDARD;
    HWND client = NULLHANDLE;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Tiny", nullptr,
                                          WS_VISIBLE, NULLHANDLE, 1, &client);
    // Replaces the title given at creation, so a front end also sees a title change.
    WinSetWindowText(frame, "Tiny Window");
    QMSG qmsg;
    // WinGetMsg returns false on WM_QUIT, which the default window procedure posts when the window
    // is closed.
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return kExitCode;
}

} // namespace tinytest
