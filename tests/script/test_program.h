// A tiny program for the script front end's tests, so they need not wait for the real one: a
// main window titled "Probe" with a menu whose commands open dialogs, sound, show a box and
// talk to COM3.
//
// Menu 1: "~File" (10) with 11 "Dialog" (dialog 100), 12 "Sound" (alarm, then a 440 Hz tone of
// 50 ms), 13 "Box" (a box titled "Note"), 14 "Refused" (dialog 200, dismissed with 7 during its
// initialisation), 15 "Stubborn" (dialog 300, which ignores Esc), 16 "Port" (opens COM3, queries
// its bit rate, closes it); "~Plain" (20), an empty submenu, does nothing.
//
// Dialog 100 "Probe Dialog": 101 text, 102 entry (limit 4), 103 read-only entry, 104 spin
// ("300", "600", "1200"), 105 and 106 automatic radios, 107 bar, 1 OK (default), 2 CANCEL.
#pragma once

#include "qpm/pmdos.h"
#include "qpm/pmwin.h"
#include "win/resources.h"

namespace scripttest {

const qpm::res::Bundle& probeBundle();

// The program's entry; it ends with exit code 3, so a test can tell it from a default 0.
LONG probeMain();
inline constexpr int kProbeExitCode = 3;

} // namespace scripttest
