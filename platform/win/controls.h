// The controls of a dialog: their style bits, radio groups, the focus and its tab stops, and the
// messages the controls answer themselves (BM_*, EM_*, SPBM_*).
//
// A radio group is a run of radio buttons in template order that starts at a WS_GROUP radio
// button (or after a control of another kind) and ends before the next WS_GROUP control or
// non-radio.
#pragma once

#include "qpm/pmtypes.h"
#include "qpm/pmwin.h"
#include "win/window_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qpm::win::detail {

// ---- Style bits ---------------------------------------------------------------------------

// The low four bits of a button style choose its kind; BS_DEFAULT and the rest sit above them.
inline constexpr std::uint32_t kButtonKindMask = 0x000FU;

inline bool isAutomaticRadio(std::uint32_t style) {
    return (style & kButtonKindMask) == BS_AUTORADIOBUTTON;
}
inline bool isDefaultButton(std::uint32_t style) {
    return (style & BS_DEFAULT) != 0;
}
inline bool isTabStop(std::uint32_t style) {
    return (style & WS_TABSTOP) != 0;
}
inline bool startsGroup(std::uint32_t style) {
    return (style & WS_GROUP) != 0;
}
inline bool isReadOnlyEntry(std::uint32_t style) {
    return (style & ES_READONLY) != 0;
}

// ---- Radio groups -------------------------------------------------------------------------

// The radio buttons of the group that `radio` belongs to, in template order.
std::vector<Window*> radioGroupOf(const Window& radio);

// Checks `radio` and unchecks the rest of its group, telling the front end of each change.
void checkExclusively(Window& radio);

// Sets one button's mark; answers the previous one and tells the front end if it changed.
bool setCheck(Window& button, bool checked);

// The button of `radio`'s group after (or before) it, wrapping around within the group, as the
// arrow keys move; `radio` itself when it is alone.
Window* radioNeighbour(const Window& radio, bool backwards);

// ---- Focus --------------------------------------------------------------------------------

// Gives the focus to `control` of `dialog` (NULLHANDLE: to no control); the front end hears of
// it only when the focus really moves.
void setDialogFocus(Window& dialog, HWND control);

// Focus given by the keyboard (Tab, the dialog's first tab stop) or by the program: an entry field
// arrived at has its whole text selected, the cursor at its end, so that typing replaces it. A
// click places the cursor instead, through setDialogFocus.
void setDialogFocusSelecting(Window& dialog, HWND control);

// The tab stop after (or before) the focused one, wrapping around; none when the dialog has no
// tab stop. With no focus, the first (or last) tab stop. A radio group is one stop, whichever of
// its buttons are tab stops, and is arrived at on its checked button (its first if none is).
HWND nextTabStop(const Window& dialog, bool backwards);

// The first tab stop, as nextTabStop arrives at it.
HWND firstTabStop(const Window& dialog);

// ---- Control messages and state -----------------------------------------------------------

// Answers `msg` for `control`; a message the control's kind does not know answers 0.
MRESULT controlMessage(Window& control, ULONG msg, MPARAM mp1, MPARAM mp2);

// The spin button shows item `index`; an index outside its array changes nothing.
bool setSpinIndex(Window& spin, std::int32_t index);

// What a spin button shows: its current item, nothing while its array is empty.
std::string shownItem(const ControlState& spin);

} // namespace qpm::win::detail
