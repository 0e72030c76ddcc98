// The controls of a dialog: radio groups, the focus, and the messages controls answer.
#include "win/controls.h"

#include "win/services.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qpm::win::detail {

// ---- Radio groups -------------------------------------------------------------------------

namespace {

bool isRadio(const Window* w) {
    return w != nullptr && w->kind == WindowKind::Control &&
           w->control.kind == res::ControlKind::RadioButton;
}

} // namespace

// Finds the group by position in the dialog's control list: back to the button that starts it,
// then forward to the next group start or the first control that is no radio button. With A
// (WS_GROUP), B, C, D (WS_GROUP), asking for C gives A, B, C. The result is empty for a control
// that is no radio button or is not listed in a dialog.
std::vector<Window*> radioGroupOf(const Window& radio) {
    auto& windows = services().windows;
    const Window* dialog = windows.find(radio.parent, WindowKind::Dialog);
    if (dialog == nullptr || !isRadio(&radio)) {
        return {};
    }
    const std::vector<HWND>& order = dialog->dialog.controls;
    const auto at = std::ranges::find(order, radio.hwnd);
    if (at == order.end()) {
        return {};
    }
    auto first = at;
    // The test against begin() must come before looking at the previous entry. Each step back
    // lands on a window isRadio has accepted, so its style can be read without a null check.
    while (!startsGroup(windows.find(*first)->style) && first != order.begin() &&
           isRadio(windows.find(*(first - 1)))) {
        --first;
    }
    std::vector<Window*> group{windows.find(*first)};
    for (auto it = first + 1; it != order.end(); ++it) {
        Window* next = windows.find(*it);
        if (!isRadio(next) || startsGroup(next->style)) {
            break;
        }
        group.push_back(next);
    }
    return group;
}

// Returns the state before the call, which BM_SETCHECK passes on as its answer. The front end
// hears of real changes only.
bool setCheck(Window& button, bool checked) {
    const bool previous = button.control.checked;
    if (previous != checked) {
        button.control.checked = checked;
        controlChanged(button);
    }
    return previous;
}

// Wraps around at both ends of the group. Going back adds count - 1 instead of subtracting 1,
// which keeps the remainder from turning negative: in a group of three, button 0 goes to (0 + 2) %
// 3 = 2. A lone button is its own neighbour; without a group the result is null.
Window* radioNeighbour(const Window& radio, bool backwards) {
    const std::vector<Window*> group = radioGroupOf(radio);
    const auto at = std::ranges::find(group, &radio);
    if (at == group.end()) {
        return nullptr;
    }
    const auto count = static_cast<std::ptrdiff_t>(group.size());
    const std::ptrdiff_t here = at - group.begin();
    return group[static_cast<std::size_t>((here + (backwards ? count - 1 : 1)) % count)];
}

// Changes are made in dialog order, so when the choice moves to an earlier button, the front end
// hears of the new check before the old one is cleared. If no group is found, nothing changes, not
// even `radio` itself.
void checkExclusively(Window& radio) {
    const HWND chosen = radio.hwnd;
    for (Window* member : radioGroupOf(radio)) {
        setCheck(*member, member->hwnd == chosen);
    }
}

// ---- Focus --------------------------------------------------------------------------------

namespace {

// One stop of the Tab key: a tab-stop control, or a whole radio group, which is one stop however
// many of its buttons are tab stops.
struct TabStop {
    std::vector<HWND> members; // the controls that count as being at this stop
    HWND landing = NULLHANDLE; // where the focus goes on arrival
};

// A radio group is arrived at on its checked button, so that its choice is in view; on its first
// button when none is checked.
HWND groupLanding(const std::vector<Window*>& group) {
    const auto checked =
        std::ranges::find_if(group, [](const Window* w) { return w->control.checked; });
    // front() needs a group with at least one button; tabStops handles the empty case before it
    // calls this.
    return checked != group.end() ? (*checked)->hwnd : group.front()->hwnd;
}

// Built afresh from the dialog's control order on every call, so changed styles and checks count
// at once. Handles that no longer name a window are skipped.
std::vector<TabStop> tabStops(const Window& dialog) {
    std::vector<TabStop> stops;
    for (HWND hwnd : dialog.dialog.controls) {
        const Window* control = services().windows.find(hwnd);
        if (control == nullptr || !isTabStop(control->style)) {
            continue;
        }
        // Comparing with the last stop is enough: a group's buttons stand next to each other in
        // the control list, so no other stop can come between them.
        if (!stops.empty() &&
            std::ranges::find(stops.back().members, hwnd) != stops.back().members.end()) {
            continue; // a later tab stop of the group just passed
        }
        const std::vector<Window*> group = radioGroupOf(*control);
        if (group.empty()) {
            stops.push_back({{hwnd}, hwnd});
            continue;
        }
        // Buttons without WS_TABSTOP are members too, so the focus is still found at this stop
        // when it rests on one of them.
        TabStop stop{{}, groupLanding(group)};
        for (const Window* member : group) {
            stop.members.push_back(member->hwnd);
        }
        stops.push_back(std::move(stop));
    }
    return stops;
}

bool isEntryField(const Window* w) {
    return w != nullptr && w->kind == WindowKind::Control &&
           w->control.kind == res::ControlKind::EntryField;
}

} // namespace

// Setting the focus where it already is tells the front end nothing. NULLHANDLE takes the focus
// from all controls and is reported as id 0.
void setDialogFocus(Window& dialog, HWND control) {
    if (dialog.dialog.focus == control) {
        return;
    }
    dialog.dialog.focus = control;
    const Window* target = services().windows.find(control);
    const std::uint16_t id = target == nullptr ? 0 : target->id;
    const HWND hwnd = dialog.hwnd;
    tell([&](FrontEnd& fe) { fe.focusChanged(hwnd, id); });
}

void setDialogFocusSelecting(Window& dialog, HWND control) {
    // This must be worked out first, because setDialogFocus overwrites the old focus. Without it,
    // focusing the same field again would replace the user's selection.
    const bool moves = dialog.dialog.focus != control;
    setDialogFocus(dialog, control);
    Window* field = services().windows.find(control);
    if (!moves || !isEntryField(field)) {
        return;
    }
    // The whole text is selected from anchor 0 to the cursor at its end: 0 and 5 for "hello".
    const std::size_t end = field->text.size();
    if (field->control.anchor != 0 || field->control.cursor != end) {
        field->control.anchor = 0;
        field->control.cursor = end;
        controlChanged(*field);
    }
}

// Finds the stop that holds the focus and goes one on or back, wrapping around: with three stops,
// forward from the last is (2 + 1) % 3 = 0. If the focus is at no stop, forward starts at the
// first and backwards at the last.
HWND nextTabStop(const Window& dialog, bool backwards) {
    const std::vector<TabStop> stops = tabStops(dialog);
    if (stops.empty()) {
        return NULLHANDLE;
    }
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    const HWND focus = dialog.dialog.focus;
    const auto at = std::ranges::find_if(stops, [focus](const TabStop& stop) {
        return std::ranges::find(stop.members, focus) != stop.members.end();
    });
    if (at == stops.end()) {
        return backwards ? stops.back().landing : stops.front().landing;
    }
    const std::ptrdiff_t here = at - stops.begin();
    const std::ptrdiff_t next = (here + (backwards ? count - 1 : 1)) % count;
    return stops[static_cast<std::size_t>(next)].landing;
}

HWND firstTabStop(const Window& dialog) {
    const std::vector<TabStop> stops = tabStops(dialog);
    return stops.empty() ? NULLHANDLE : stops.front().landing;
}

// ---- Control messages and state -----------------------------------------------------------

namespace {

using Kind = res::ControlKind;
using Handler = MRESULT (*)(Window&, MPARAM, MPARAM);

MRESULT answer(bool value) {
    return MRFROMLONG(value ? TRUE : FALSE);
}

// The answer is the state before the message. Only this button changes; clearing the rest of its
// group is left to checkExclusively.
MRESULT setCheckMessage(Window& button, MPARAM mp1, MPARAM) {
    return answer(setCheck(button, SHORT1FROMMP(mp1) != 0));
}

MRESULT queryCheck(Window& button, MPARAM, MPARAM) {
    return answer(button.control.checked);
}

// Counted from the start of the button's group; -1 when no button of it is checked.
MRESULT queryCheckIndex(Window& button, MPARAM, MPARAM) {
    const auto group = radioGroupOf(button);
    const auto it = std::ranges::find_if(group, [](const Window* w) { return w->control.checked; });
    const LONG index = it == group.end() ? -1 : static_cast<LONG>(it - group.begin());
    return MRFROMLONG(index);
}

// Only the limit is stored; text already longer than it is not cut here.
MRESULT setTextLimit(Window& entry, MPARAM mp1, MPARAM) {
    const USHORT limit = SHORT1FROMMP(mp1);
    if (entry.control.textLimit != limit) {
        entry.control.textLimit = limit;
        controlChanged(entry);
    }
    return answer(true);
}

// The strings are copied: the caller's array may be a local that goes away.
MRESULT setArray(Window& spin, MPARAM mp1, MPARAM mp2) {
    const auto* items = static_cast<const PCSZ*>(PVOIDFROMMP(mp1));
    const USHORT count = SHORT1FROMMP(mp2);
    // A null array with count 0 is a valid way to empty the button. With any other count it is
    // refused before the old items are cleared.
    if (items == nullptr && count != 0) {
        return answer(false);
    }
    spin.control.spinItems.clear();
    for (USHORT i = 0; i < count; ++i) {
        // A null entry becomes an empty string instead of being skipped, so later items keep their
        // index.
        spin.control.spinItems.emplace_back(items[i] == nullptr ? "" : items[i]);
    }
    // The old index may lie beyond the new array, and shownItem uses it without a range check.
    spin.control.spinIndex = 0;
    controlChanged(spin);
    return answer(true);
}

MRESULT setCurrentValue(Window& spin, MPARAM mp1, MPARAM) {
    return answer(setSpinIndex(spin, static_cast<LONG>(LONGFROMMP(mp1))));
}

// Buffer size 0 asks for the index; any other size for the shown item's text, cut to fit.
MRESULT queryValue(Window& spin, MPARAM mp1, MPARAM mp2) {
    void* target = PVOIDFROMMP(mp1);
    if (target == nullptr) {
        return answer(false);
    }
    const USHORT size = SHORT1FROMMP(mp2);
    const ControlState& c = spin.control;
    if (size == 0) {
        const LONG index = c.spinIndex;
        std::memcpy(target, &index, sizeof index);
        return answer(true);
    }
    const std::string shown = shownItem(c);
    // One byte is kept for the terminating zero: "hello" into a buffer of 4 gives "hel". Size 0
    // was answered above, so size - 1 cannot go below zero here.
    const std::size_t count = std::min(shown.size(), static_cast<std::size_t>(size - 1));
    auto* buffer = static_cast<char*>(target);
    std::copy_n(shown.data(), count, buffer);
    buffer[count] = '\0';
    return answer(true);
}

// A handler runs only when both the message and the control's kind match, so it can rely on the
// kind of control it gets.
struct Route {
    ULONG msg;
    Kind kind;
    Handler handler;
};

constexpr std::array kRoutes{
    Route{BM_SETCHECK, Kind::RadioButton, setCheckMessage},
    Route{BM_QUERYCHECK, Kind::RadioButton, queryCheck},
    Route{BM_QUERYCHECKINDEX, Kind::RadioButton, queryCheckIndex},
    Route{EM_SETTEXTLIMIT, Kind::EntryField, setTextLimit},
    Route{SPBM_SETARRAY, Kind::SpinButton, setArray},
    Route{SPBM_SETCURRENTVALUE, Kind::SpinButton, setCurrentValue},
    Route{SPBM_QUERYVALUE, Kind::SpinButton, queryValue},
};

} // namespace

std::string shownItem(const ControlState& spin) {
    return spin.spinItems.empty() ? std::string{}
                                  : spin.spinItems[static_cast<std::size_t>(spin.spinIndex)];
}

// The negative test comes before the cast, which would turn -1 into a huge number. Choosing the
// item already shown succeeds without telling the front end.
bool setSpinIndex(Window& spin, std::int32_t index) {
    ControlState& c = spin.control;
    if (index < 0 || static_cast<std::size_t>(index) >= c.spinItems.size()) {
        return false;
    }
    if (c.spinIndex != index) {
        c.spinIndex = index;
        controlChanged(spin);
    }
    return true;
}

MRESULT controlMessage(Window& control, ULONG msg, MPARAM mp1, MPARAM mp2) {
    for (const Route& route : kRoutes) {
        if (route.msg == msg && route.kind == control.control.kind) {
            return route.handler(control, mp1, mp2);
        }
    }
    return nullptr;
}

} // namespace qpm::win::detail

// A control takes the focus within its dialog; a dialog itself leaves none of its controls
// with it. Other windows need no record: the front end keeps the main window's focus.
BOOL WinSetFocus(HWND /*hwndDesktop*/, HWND hwndNewFocus) {
    using namespace qpm::win::detail;
    auto& windows = services().windows;
    Window* target = windows.find(hwndNewFocus);
    if (target == nullptr) {
        return FALSE;
    }
    if (target->kind == WindowKind::Control) {
        // A control whose parent is not a dialog has nowhere to record the focus; the call still
        // answers TRUE.
        if (Window* dialog = windows.find(target->parent, WindowKind::Dialog)) {
            setDialogFocusSelecting(*dialog, hwndNewFocus);
        }
    } else if (target->kind == WindowKind::Dialog) {
        setDialogFocus(*target, NULLHANDLE);
    }
    return TRUE;
}
