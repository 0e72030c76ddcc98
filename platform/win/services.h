// The one state of the window services (handle tables, the message queue, registered classes,
// the stack of open dialogs, the links to the front end and the module's resources) and what
// tells the front end of a change. Everything else of the window services builds on this.
#pragma once

#include "qpm/pmtypes.h"
#include "win/frontend.h"
#include "win/resources.h"
#include "win/switches.h"
#include "win/window_table.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qpm::win::detail {

// A presentation space handed out by WinBeginPaint; `surface` is null outside a paint.
struct PaintSpace {
    HWND hwnd = NULLHANDLE;
    Surface* surface = nullptr;
};

// The paint the front end asked for with gestures::paint, while its WM_PAINT runs.
struct PaintRequest {
    HWND hwnd = NULLHANDLE;
    Surface* surface = nullptr;
    RECTL rect{};
};

struct Services {
    WindowTable windows;
    std::deque<QMSG> queue;
    std::map<std::string, PFNWP, std::less<>> classes;
    std::vector<HWND> dialogStack; // open dialogs, the active one last
    HWND mainFrame = NULLHANDLE;
    bool anchorActive = false;
    bool queueActive = false;
    FailureSwitches switches;
    std::map<HPS, PaintSpace> paintSpaces;
    HPS nextPaintSpace = 1;
    PaintRequest paint;
    FrontEnd* frontEnd = nullptr;
    const res::Bundle* bundle = nullptr;
};

Services& services();

// The front end, or null when none is set (tests without one still run).
inline FrontEnd* frontEnd() {
    return services().frontEnd;
}

// Runs `event` on the front end if there is one.
template <typename Event> void tell(Event&& event) {
    if (FrontEnd* fe = frontEnd()) {
        std::forward<Event>(event)(*fe);
    }
}

// Tells the front end that a control's state (text, check mark, spin index, limit) changed.
void controlChanged(const Window& control);

} // namespace qpm::win::detail
