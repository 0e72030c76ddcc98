// Whether a Qt platform can be started here, decided before QApplication exists: the
// application object ends the process when its platform plugin cannot open a display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qpm::qtfe {

// What the check reads of the process's surroundings; tests replace every part.
struct DisplayEnvironment {
    std::function<std::optional<std::string>(const char* name)> variable;
    std::function<bool(std::string_view plugin)> pluginInstalled; // e.g. "xcb", "offscreen"
    std::function<bool(const std::string& display)> x11Reachable;
};

DisplayEnvironment processEnvironment();
// Ends the connection processEnvironment()'s X11 check keeps open: an X server with no other
// client resets when its last one leaves and refuses whoever connects meanwhile, so the check
// stays connected until Qt has its own connection.
void releaseDisplayCheck();

struct DisplayChoice {
    std::string platform; // the plugin to start; empty when none can
    std::string problem;  // one line saying why none can
};

// The first platform of QT_QPA_PLATFORM (a ';'-separated list) that can start; without it, a
// Wayland session when WAYLAND_DISPLAY is set and the X server named by DISPLAY.
DisplayChoice chooseDisplay(const DisplayEnvironment& env);

} // namespace qpm::qtfe
