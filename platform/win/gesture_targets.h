// What the gestures act on, and the messages they post.
#pragma once

#include "qpm/pmtypes.h"
#include "win/frontend.h"
#include "win/window_table.h"

#include <cstdint>

namespace qpm::win::detail {

// The dialog on top of the stack, or null while none is open.
Window* activeDialogWindow();

// A control of the active dialog, or the reason why there is none.
struct ControlTarget {
    Window* dialog = nullptr;
    Window* control = nullptr;
    GestureResult result = GestureResult::kOk;
};
ControlTarget findControl(std::uint16_t controlId);

void postCommand(HWND target, std::uint16_t command, USHORT source);
void postControl(const Window& control, USHORT notification);

// A key meant for the open dialog (Esc, Enter, Tab, Space).
GestureResult dialogKey(Window& dialog, KeyPress key);

// What a click (or Space) on a control does.
void activate(Window& dialog, Window& control);

} // namespace qpm::win::detail
