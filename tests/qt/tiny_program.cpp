/*
 * Runs a real message loop over a fixed set of resources, so that tests can see what the window
 * services deliver to a program. TinyProgram::run opens the main window and dispatches messages
 * until the loop ends; client opens the mixed dialog or the message box according to the command's
 * ID. Both window procedures append to TinyProgram::log in the order messages arrive. Nothing here
 * clears that log, so a caller that compares it whole must empty it before run.
 */
#include "tiny_program.h"

#include "qpm/pmwin.h"

#include <array>

namespace qttest {

namespace {

using qpm::res::ControlKind;
using qpm::res::ControlTemplate;

constexpr std::array kStrings{qpm::res::StringEntry{1, "Tiny"}};
constexpr std::array<qpm::res::MenuItem, 0> kNoItems{};
constexpr std::array kLineItems{qpm::res::MenuItem{kDialogItem, "Mixed dialog", false, {}}};
// The port entry is flagged as a submenu but holds no items, so choosing it can only send its own
// command, 1000, which client answers with the message box.
constexpr std::array kMenuBar{
    qpm::res::MenuItem{kPortItem, "~Port Selection", true, kNoItems},
    qpm::res::MenuItem{kLineMenu, "~Line & Bits", true, kLineItems},
};
constexpr std::array kMenus{qpm::res::Menu{1, kMenuBar}};
// These IDs belong to no menu item; client logs them and takes no further action.
constexpr std::array kAccelerators{
    qpm::res::Accelerator{qpm::res::VirtualKey::F3, qpm::res::kNoModifier, 1070},
    qpm::res::Accelerator{qpm::res::VirtualKey::Backspace, qpm::res::kAlt, 1071},
    qpm::res::Accelerator{qpm::res::VirtualKey::Delete, qpm::res::kShift, 1072},
};
constexpr std::array kAcceleratorTables{qpm::res::AcceleratorTable{1, kAccelerators}};

constexpr std::array<std::uint32_t, 4> kSmall{0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF0000FF};
constexpr std::array<std::uint32_t, 9> kLarge{0xFFFF0000, 0, 0, 0, 0xFFFF0000, 0, 0, 0, 0xFFFF0000};
constexpr std::array kImages{qpm::res::IconImage{2, 2, 2, kSmall},
                             qpm::res::IconImage{3, 3, 16, kLarge}};
constexpr std::array kIcons{qpm::res::Icon{1, kImages}};

constexpr std::uint32_t kTab = WS_TABSTOP;
constexpr std::uint32_t kGroup = WS_GROUP;

// A group runs from a control with kGroup to the next one that has it, so the order here matters:
// moving kAutoNo above kAutoYes would put it in the plain pair's group. Only the automatic buttons
// check themselves when clicked.
constexpr std::array kMixedControls{
    ControlTemplate{ControlKind::StaticText, kLabel, "Rate:", {4, 4, 40, 10}, SS_TEXT, 0, 1},
    ControlTemplate{ControlKind::EntryField,
                    kEntry,
                    "12",
                    {48, 4, 40, 12},
                    kTab | ES_MARGIN | ES_AUTOSCROLL,
                    3,
                    2},
    ControlTemplate{
        ControlKind::EntryField, kReadOnlyEntry, "ro", {96, 4, 40, 12}, kTab | ES_READONLY, 32, 3},
    ControlTemplate{ControlKind::SpinButton,
                    kSpin,
                    "",
                    {4, 20, 60, 14},
                    kTab | SPBS_READONLY | SPBS_MASTER,
                    0,
                    4},
    ControlTemplate{ControlKind::Bar, kBar, "", {4, 38, 150, 2}, SS_FGNDRECT, 0, 5},
    ControlTemplate{ControlKind::RadioButton,
                    kPlainOn,
                    "ON",
                    {4, 44, 40, 10},
                    kTab | kGroup | BS_RADIOBUTTON,
                    0,
                    6},
    ControlTemplate{
        ControlKind::RadioButton, kPlainOff, "OFF", {4, 56, 40, 10}, kTab | BS_RADIOBUTTON, 0, 7},
    ControlTemplate{ControlKind::RadioButton,
                    kAutoYes,
                    "Yes",
                    {60, 44, 40, 10},
                    kTab | kGroup | BS_AUTORADIOBUTTON,
                    0,
                    8},
    ControlTemplate{
        ControlKind::RadioButton, kAutoNo, "No", {60, 56, 40, 10}, kTab | BS_AUTORADIOBUTTON, 0, 9},
    ControlTemplate{
        ControlKind::PushButton, DID_OK, "OK", {4, 72, 40, 14}, kTab | kGroup | BS_DEFAULT, 0, 10},
    ControlTemplate{ControlKind::PushButton, DID_CANCEL, "CANCEL", {50, 72, 40, 14}, kTab, 0, 11},
};

constexpr std::array kDialogs{qpm::res::DialogTemplate{
    kMixedDialog, "Mixed", {0, 0, 160, 90}, FCF_TITLEBAR | FCF_SYSMENU, kMixedControls}};

constexpr qpm::res::Bundle kBundle{kStrings, {}, kMenus, kAcceleratorTables, kIcons, kDialogs};

// The low word of mp1 is the ID: a notification with code 1 from control 206 becomes "control 206
// 1".
std::string commandLine(const char* what, MPARAM mp1, USHORT second) {
    return std::string{what} + " " + std::to_string(SHORT1FROMMP(mp1)) + " " +
           std::to_string(second);
}

const char* const kRates[] = {"1200", "2400", "9600"};

MRESULT EXPENTRY mixedDialog(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        // The count must equal the number of strings in kRates, since the message carries a bare
        // pointer.
        WinSendDlgItemMsg(hwnd, kSpin, SPBM_SETARRAY, MPFROMP(kRates), MPFROMLONG(3));
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        // For WM_CONTROL mp1 holds both numbers, ID low and notification code high; for WM_COMMAND
        // the source comes from mp2.
        TinyProgram::log.push_back(commandLine("control", mp1, SHORT2FROMMP(mp1)));
        return nullptr;
    case WM_COMMAND:
        TinyProgram::log.push_back(commandLine("command", mp1, SHORT1FROMMP(mp2)));
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY client(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        RECTL update;
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
        WinFillRect(hps, &update, CLR_BLUE);
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_COMMAND:
        // Logged before the modal calls below, which return only once their window is closed, so
        // the dialog's own entries follow the command that opened it.
        TinyProgram::log.push_back(commandLine("command", mp1, SHORT1FROMMP(mp2)));
        if (SHORT1FROMMP(mp1) == kDialogItem) {
            WinDlgBox(HWND_DESKTOP, hwnd, mixedDialog, NULLHANDLE, kMixedDialog, nullptr);
        } else if (SHORT1FROMMP(mp1) == kPortItem) {
            WinAlarm(HWND_DESKTOP, WA_ERROR);
            WinMessageBox(HWND_DESKTOP, hwnd, "No Comm Port has been selected", nullptr, 0,
                          MB_OK | MB_ICONHAND);
        }
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

const qpm::res::Bundle& tinyBundle() {
    return kBundle;
}

int TinyProgram::run() {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Tiny", client, CS_SIZEREDRAW, 0);
    // FCF_STANDARD asks for a menu, an accelerator table and an icon, all looked up under the ID 1
    // passed below; the tables above must keep that ID.
    ULONG flags = FCF_STANDARD;
    HWND hwndClient = NULLHANDLE;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Tiny", nullptr,
                                          WS_VISIBLE, NULLHANDLE, 1, &hwndClient);
    WinSetWindowText(frame, "Tiny Window");
    QMSG qmsg;
    // WinGetMsg answers FALSE on WM_QUIT, which the default procedure posts for WM_CLOSE.
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

} // namespace qttest
