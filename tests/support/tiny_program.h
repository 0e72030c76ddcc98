// A tiny program on the window and control-program services, for the tests of the front ends
// and the launcher, so they need not wait for the real one. Its resources are compiled from
// tiny_program.rc by the project's resource compiler.
//
// The main window, titled "Tiny Window", paints its client area blue and has the menu bar
//   "~Port Selection" (1000), an empty submenu: the error alarm and the box "No Comm Port has been
//     selected";
//   "~Line & Bits" (1010) with 1011 "Mixed dialog" (dialog 400);
//   "~File" (10) with 11 "Dialog" (dialog 100), 12 "Sound" (the alarm, then a 440 Hz tone of
//     50 ms), 13 "Box" (a box titled "Note"), 14 "Refused" (dialog 200, dismissed with 7 during
//     its initialisation), 15 "Stubborn" (dialog 300, which ignores Esc), 16 "Port" (opens COM3,
//     queries its bit rate, closes it), 17 "Port dialog" (dialog 400, which talks to COM3 as 16
//     does when its button 206 is clicked);
//   "~Plain" (20), an empty submenu that does nothing;
// and the accelerators F3 (1070, which sounds as 12 does), Alt+Backspace (1071) and Shift+Delete
// (1072).
//
// Dialog 100 "Probe Dialog": 101 text, 102 entry (limit 4), 103 read-only entry, 104 spin
// ("300", "600", "1200"), 105 and 106 automatic radios, 107 bar, 1 OK (default), 2 CANCEL.
// Dialog 400 "Mixed": the controls below.
#pragma once

#include "qpm/pmwin.h"
#include "win/resources.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tinytest {

inline constexpr std::uint16_t kPortItem = 1000;   // empty submenu: shows a message box
inline constexpr std::uint16_t kLineMenu = 1010;   // submenu holding kDialogItem
inline constexpr std::uint16_t kDialogItem = 1011; // opens kMixedDialog
inline constexpr std::uint16_t kFileMenu = 10;
inline constexpr std::uint16_t kPortTalkItem = 16;   // talks to COM3 from the main window
inline constexpr std::uint16_t kPortDialogItem = 17; // kMixedDialog, talking to COM3 on kPlainOn
inline constexpr std::uint16_t kMixedDialog = 400;

// Controls of kMixedDialog.
inline constexpr std::uint16_t kLabel = 201;
inline constexpr std::uint16_t kEntry = 202;         // text "12", limit 3, margin, scrolls
inline constexpr std::uint16_t kReadOnlyEntry = 203; // text "ro"
inline constexpr std::uint16_t kSpin = 204;          // items 1200, 2400, 9600
inline constexpr std::uint16_t kBar = 205;
inline constexpr std::uint16_t kPlainOn = 206; // non-automatic group 206, 207
inline constexpr std::uint16_t kPlainOff = 207;
inline constexpr std::uint16_t kAutoYes = 208; // automatic group 208, 209
inline constexpr std::uint16_t kAutoNo = 209;

const qpm::res::Bundle& tinyBundle();

// The program's entry; it ends with kExitCode, so a test can tell it from a default 0.
LONG tinyMain();
inline constexpr int kExitCode = 3;

struct TinyProgram {
    // What the main window and dialog 400 received: "command ID SOURCE", "control ID CODE".
    static inline std::vector<std::string> log;
    // How many WM_PAINT messages the client area has received.
    static inline int paints = 0;
    // Runs the program until its main window closes; answers its exit code (kExitCode).
    static int run() { return static_cast<int>(tinyMain()); }
};

} // namespace tinytest
