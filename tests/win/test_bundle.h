// A small module of resources for the window services' tests.
#pragma once

#include "win/resources.h"

namespace wintest {

// Dialog 100: one group of automatic radio buttons 101-104, CANCEL (2) and OK (1, default).
inline constexpr unsigned kPortsDialog = 100;
// Dialog 200: one control of every kind (see test_bundle.cpp for the table).
inline constexpr unsigned kMixedDialog = 200;
// Dialog 300: static texts only, no tab stop.
inline constexpr unsigned kNoTabStopDialog = 300;

const qpm::res::Bundle& testBundle();

} // namespace wintest
