/*
 * Runs a small windowed program whose menu, accelerator and dialogs come from constant tables
 * gathered in one bundle. Its entry creates the main window and dispatches messages until the
 * queue yields a quit; menu and accelerator commands reach the client procedure as WM_COMMAND
 * carrying the item's id. From there a command opens a dialog, makes a sound, shows a box or
 * queries the port. The ids in the tables and in the procedures are plain numbers that must be
 * kept equal by hand.
 */
#include "test_program.h"

#include <array>

namespace scripttest {
namespace {

using qpm::res::ControlKind;
using qpm::res::ControlTemplate;
using qpm::res::MenuItem;

constexpr std::array kStrings{qpm::res::StringEntry{1, "Probe"}};

constexpr std::array<MenuItem, 0> kNoItems{};
constexpr std::array kFileItems{
    MenuItem{11, "Dialog", false, {}},   MenuItem{12, "Sound", false, {}},
    MenuItem{13, "Box", false, {}},      MenuItem{14, "Refused", false, {}},
    MenuItem{15, "Stubborn", false, {}}, MenuItem{16, "Port", false, {}},
};
constexpr std::array kBar{MenuItem{10, "~File", true, kFileItems},
                          MenuItem{20, "~Plain", true, kNoItems}};
constexpr std::array kMenus{qpm::res::Menu{1, kBar}};

// F3 sends command 12, the id of the Sound item, so key and menu run the same code.
constexpr std::array kAccelerators{
    qpm::res::Accelerator{qpm::res::VirtualKey::F3, qpm::res::kNoModifier, 12},
};
constexpr std::array kAcceleratorTables{qpm::res::AcceleratorTable{1, kAccelerators}};

constexpr std::uint32_t kTab = WS_TABSTOP;

// The quotes, newline and backslash in 101 exercise the escaping of the transcript. WS_GROUP on
// 105 opens a group that lasts until the one on OK, which makes 105 and 106 exclude each other.
constexpr std::array kProbeControls{
    ControlTemplate{ControlKind::StaticText, 101, "Say \"hi\"\nC:\\", {}, SS_TEXT, 0, 1},
    ControlTemplate{ControlKind::EntryField, 102, "ab", {}, kTab | WS_GROUP, 4, 2},
    ControlTemplate{ControlKind::EntryField, 103, "fixed", {}, kTab | ES_READONLY, 32, 3},
    ControlTemplate{ControlKind::SpinButton, 104, "", {}, kTab | SPBS_READONLY | SPBS_MASTER, 0, 4},
    ControlTemplate{
        ControlKind::RadioButton, 105, "One", {}, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 0, 5},
    ControlTemplate{ControlKind::RadioButton, 106, "Two", {}, kTab | BS_AUTORADIOBUTTON, 0, 6},
    ControlTemplate{ControlKind::Bar, 107, "", {}, SS_FGNDRECT, 0, 7},
    ControlTemplate{ControlKind::PushButton, 1, "OK", {}, kTab | WS_GROUP | BS_DEFAULT, 0, 8},
    ControlTemplate{ControlKind::PushButton, 2, "CANCEL", {}, kTab, 0, 9},
};
constexpr std::array kOkOnly{
    ControlTemplate{ControlKind::PushButton, 1, "OK", {}, kTab | BS_DEFAULT, 0, 10},
};

constexpr std::array kDialogs{
    qpm::res::DialogTemplate{100, "Probe Dialog", {}, FCF_TITLEBAR, kProbeControls},
    qpm::res::DialogTemplate{200, "Refused Dialog", {}, FCF_TITLEBAR, kOkOnly},
    qpm::res::DialogTemplate{300, "Stubborn Dialog", {}, FCF_TITLEBAR, kOkOnly},
};

const qpm::res::Bundle kBundle{kStrings, {}, kMenus, kAcceleratorTables, {}, kDialogs};

// Serves dialogs 100 and 200. Only the first has a control 104; in the second the lookup finds
// nothing, and the dialog is dismissed with 7 before the user can act.
MRESULT EXPENTRY probeDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    static PSZ rates[] = {const_cast<PSZ>("300"), const_cast<PSZ>("600"), const_cast<PSZ>("1200")};
    switch (msg) {
    case WM_INITDLG:
        if (WinWindowFromID(hwnd, 104)) {
            WinSendDlgItemMsg(hwnd, 104, SPBM_SETARRAY, MPFROMP(rates), MPFROMLONG(3));
        } else {
            WinDismissDlg(hwnd, 7);
        }
        // FALSE tells the dialog manager that the focus was not moved here, so it places the focus
        // itself.
        return MRFROMLONG(FALSE);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// Ends on OK only.
MRESULT EXPENTRY stubbornDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Esc arrives as a command with DID_CANCEL; swallowing it keeps the dialog open, while OK
    // still goes on to the default procedure, which dismisses the dialog.
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_CANCEL) {
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// A port that cannot be opened ends the exchange at once, with nothing to close. After a
// successful open the close follows whatever the query answered; rate starts at 0, so a query that
// fills nothing leaves zero bytes.
void talkToPort() {
    HFILE port = 0;
    ULONG action = 0;
    if (DosOpen("COM3", &port, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
        return;
    }
    USHORT rate = 0;
    ULONG length = 0;
    DosDevIOCtl(port, 1, 0x61, nullptr, 0, nullptr, &rate, sizeof rate, &length);
    DosClose(port);
}

// Commands end here, known or not, with a null result, so id 20 or any other without a case has no
// effect. All other messages need the default procedure.
MRESULT EXPENTRY probeClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_COMMAND) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    switch (SHORT1FROMMP(mp1)) {
    case 11:
        WinDlgBox(HWND_DESKTOP, hwnd, probeDialogProc, NULLHANDLE, 100, nullptr);
        break;
    case 12:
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
    case 16:
        talkToPort();
        break;
    default:
        break;
    }
    return nullptr;
}

} // namespace

const qpm::res::Bundle& probeBundle() {
    return kBundle;
}

LONG probeMain() {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Probe", probeClientProc, 0, 0);
    // The standard frame flags include a menu and an accelerator table, which are looked up under
    // the resource id 1 given below; the tables above use that id.
    ULONG flags = FCF_STANDARD;
    HWND client = NULLHANDLE;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Probe", nullptr,
                                          WS_VISIBLE, NULLHANDLE, 1, &client);
    WinSetWindowText(frame, "Probe");
    QMSG qmsg;
    // WinGetMsg returns false on the quit message, which ends the loop; only then are the queue
    // and the window session given back, in reverse order of their creation.
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return kProbeExitCode;
}

} // namespace scripttest
