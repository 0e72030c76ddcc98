/*
 * Finds a radio button's group from the dialog's control order and moves the check mark within it.
 * The group is worked out afresh on each call, and marks change through setCheck, which reports
 * real changes only.
 */
#include "win/radio_group.h"

#include "win/control_messages.h"
#include "win/control_styles.h"
#include "win/services.h"

#include <algorithm>

namespace qpm::win::detail {

namespace {

bool isRadio(const Window* w) {
    return w != nullptr && w->kind == WindowKind::Control &&
           w->control.kind == res::ControlKind::RadioButton;
}

} // namespace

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
    // For A (WS_GROUP), B, C (WS_GROUP), starting at B steps back to A and stops there; the
    // forward scan then ends before C, giving A and B.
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

bool setCheck(Window& button, bool checked) {
    const bool previous = button.control.checked;
    if (previous != checked) {
        button.control.checked = checked;
        controlChanged(button);
    }
    return previous;
}

void checkExclusively(Window& radio) {
    const HWND chosen = radio.hwnd;
    // Marks change in template order, so a newly chosen earlier button is checked before the old
    // one is cleared. An empty group changes nothing.
    for (Window* member : radioGroupOf(radio)) {
        setCheck(*member, member->hwnd == chosen);
    }
}

} // namespace qpm::win::detail
