/*
 * Records which control of a dialog has the focus and works out where Tab goes from there. The tab
 * stop functions only compute a handle; storing it and telling the front end is left to
 * `setDialogFocus`, which `WinSetFocus` also uses. Windows are held by handle and looked up in the
 * shared window table, and a control whose handle finds nothing is passed over.
 */
#include "win/focus.h"

#include "qpm/pmwin.h"
#include "win/control_styles.h"
#include "win/services.h"

#include <algorithm>
#include <vector>

namespace qpm::win::detail {

namespace {

// The order is that of the dialog's control list. It is built anew on each call, so the styles are
// those of the moment.
std::vector<HWND> tabStops(const Window& dialog) {
    std::vector<HWND> stops;
    for (HWND hwnd : dialog.dialog.controls) {
        const Window* control = services().windows.find(hwnd);
        if (control != nullptr && isTabStop(control->style)) {
            stops.push_back(hwnd);
        }
    }
    return stops;
}

} // namespace

void setDialogFocus(Window& dialog, HWND control) {
    if (dialog.dialog.focus == control) {
        return;
    }
    // Stored before the front end is told, so that code run from `focusChanged` already finds the
    // new focus.
    dialog.dialog.focus = control;
    const Window* target = services().windows.find(control);
    const std::uint16_t id = target == nullptr ? 0 : target->id;
    const HWND hwnd = dialog.hwnd;
    tell([&](FrontEnd& fe) { fe.focusChanged(hwnd, id); });
}

HWND nextTabStop(const Window& dialog, bool backwards) {
    const std::vector<HWND> stops = tabStops(dialog);
    if (stops.empty()) {
        return NULLHANDLE;
    }
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    const auto at = std::ranges::find(stops, dialog.dialog.focus);
    // This also covers a focused control that is not a tab stop: its place in the list is not
    // considered.
    if (at == stops.end()) {
        return backwards ? stops.back() : stops.front();
    }
    const std::ptrdiff_t here = at - stops.begin();
    // Stepping back adds `count - 1`, because the remainder of a negative number is negative in
    // C++. With three stops, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 3 % 3 =
    // 0. A single stop leads to itself.
    const std::ptrdiff_t next = (here + (backwards ? count - 1 : 1)) % count;
    return stops[static_cast<std::size_t>(next)];
}

HWND firstTabStop(const Window& dialog) {
    const std::vector<HWND> stops = tabStops(dialog);
    return stops.empty() ? NULLHANDLE : stops.front();
}

} // namespace qpm::win::detail

using namespace qpm::win::detail;

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    auto& windows = services().windows;
    const Window* parent = windows.find(hwndParent);
    if (parent == nullptr) {
        return NULLHANDLE;
    }
    if (parent->frame.client != NULLHANDLE) {
        const Window* client = windows.find(parent->frame.client);
        if (client != nullptr && client->id == id) {
            return client->hwnd;
        }
    }
    // Should two controls share an id, the first in the list is found.
    for (HWND hwnd : parent->dialog.controls) {
        const Window* control = windows.find(hwnd);
        if (control != nullptr && control->id == id) {
            return hwnd;
        }
    }
    return NULLHANDLE;
}

// A control takes the focus within its dialog; a dialog itself leaves none of its controls
// with it. Other windows need no record: the front end keeps the main window's focus.
BOOL WinSetFocus(HWND /*hwndDesktop*/, HWND hwndNewFocus) {
    auto& windows = services().windows;
    Window* target = windows.find(hwndNewFocus);
    if (target == nullptr) {
        return FALSE;
    }
    if (target->kind == WindowKind::Control) {
        // A control whose parent is not a dialog changes no record, yet the call still answers
        // TRUE.
        if (Window* dialog = windows.find(target->parent, WindowKind::Dialog)) {
            setDialogFocus(*dialog, hwndNewFocus);
        }
    } else if (target->kind == WindowKind::Dialog) {
        setDialogFocus(*target, NULLHANDLE);
    }
    return TRUE;
}
