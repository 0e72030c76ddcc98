// A small module of resources for the window services' tests, compiled from test_resources.rc.
#pragma once

#include "win/resources.h"

const qpm::res::Bundle& WinTestResources();

namespace wintest {

// Dialog 100: one group of automatic radio buttons 101-104, CANCEL (2) and OK (1, default).
inline constexpr unsigned kPortsDialog = 100;
// Dialog 200: one control of every kind (see test_resources.rc).
inline constexpr unsigned kMixedDialog = 200;
// Dialog 300: static texts only, no tab stop.
inline constexpr unsigned kNoTabStopDialog = 300;

inline const qpm::res::Bundle& testBundle() {
    return WinTestResources();
}

} // namespace wintest
