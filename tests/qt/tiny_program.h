// A small program on the window services for the Qt front end's tests: a main window with a
// menu bar and the accelerators of the real program, a dialog with a control of every kind, and
// a message box, each recording what reaches its window procedure.
#pragma once

#include "win/resources.h"

#include <string>
#include <vector>

namespace qttest {

inline constexpr std::uint16_t kPortItem = 1000;   // empty submenu: shows a message box
inline constexpr std::uint16_t kLineMenu = 1010;   // submenu holding kDialogItem
inline constexpr std::uint16_t kDialogItem = 1011; // opens kMixedDialog
inline constexpr std::uint16_t kMixedDialog = 200;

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

struct TinyProgram {
    // What the window procedures received: "command ID SOURCE", "control ID CODE".
    static inline std::vector<std::string> log;
    // Runs the program until its main window closes; answers its exit code.
    static int run();
};

} // namespace qttest
