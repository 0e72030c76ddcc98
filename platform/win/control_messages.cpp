/*
 * Carries out the messages that radio buttons, entry fields and spin buttons answer themselves.
 * controlMessage looks up the message together with the control's kind in a table and calls the
 * handler found there, which works on the ControlState inside the window. The text limit and spin
 * button handlers report changes to the front end through controlChanged. Spin button code relies
 * on spinIndex being valid whenever the array is not empty, which setArray and setSpinIndex
 * maintain.
 */
#include "win/control_messages.h"

#include "qpm/pmwin.h"
#include "win/radio_group.h"
#include "win/services.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qpm::win::detail {

namespace {

using Kind = res::ControlKind;
using Handler = MRESULT (*)(Window&, MPARAM, MPARAM);

MRESULT answer(bool value) {
    return MRFROMLONG(value ? TRUE : FALSE);
}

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
    // With the second of three buttons checked this gives 1.
    const LONG index = it == group.end() ? -1 : static_cast<LONG>(it - group.begin());
    return MRFROMLONG(index);
}

MRESULT setTextLimit(Window& entry, MPARAM mp1, MPARAM) {
    const USHORT limit = SHORT1FROMMP(mp1);
    // Setting the limit already in force succeeds without notifying the front end.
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
    // Checked before anything is cleared, so a refused call keeps the old items. A null array with
    // count 0 is accepted and empties the list.
    if (items == nullptr && count != 0) {
        return answer(false);
    }
    spin.control.spinItems.clear();
    for (USHORT i = 0; i < count; ++i) {
        // A null entry becomes an empty string instead of being skipped, so the later items keep
        // the caller's indexes.
        spin.control.spinItems.emplace_back(items[i] == nullptr ? "" : items[i]);
    }
    // The old index might lie beyond the new array. For an empty array 0 is not a valid item
    // either, which shownItem allows for.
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
    // Has to come before the text branch, where size - 1 would turn a size of 0 into a huge count.
    // The caller's buffer must have room for a LONG.
    if (size == 0) {
        const LONG index = c.spinIndex;
        std::memcpy(target, &index, sizeof index);
        return answer(true);
    }
    const std::string shown = shownItem(c);
    // One byte is kept for the terminator: "Monday" with size 5 is returned as "Mond", and size 1
    // gives an empty string.
    const std::size_t count = std::min(shown.size(), static_cast<std::size_t>(size - 1));
    auto* buffer = static_cast<char*>(target);
    std::copy_n(shown.data(), count, buffer);
    buffer[count] = '\0';
    return answer(true);
}

struct Route {
    ULONG msg;
    Kind kind;
    Handler handler;
};

// A new message needs a handler and a row here. The kind is part of the match, so a handler can
// rely on the control being of its own kind.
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

void controlChanged(const Window& control) {
    const HWND dialog = control.parent;
    const std::uint16_t id = control.id;
    tell([&](FrontEnd& fe) { fe.controlChanged(dialog, id); });
}

bool setSpinIndex(Window& spin, std::int32_t index) {
    ControlState& c = spin.control;
    // An empty array refuses every index, 0 included.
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
    // Also reached when a listed message goes to the wrong kind, such as BM_SETCHECK to an entry
    // field. The caller cannot tell this 0 from a handler's FALSE or from index 0.
    return nullptr;
}

} // namespace qpm::win::detail
