// The operator's gestures on the main window: menu, accelerator keys and closing; and the key
// gesture, which goes to the open dialog when there is one.
#include "qpm/pmwin.h"
#include "win/gesture_targets.h"
#include "win/services.h"

#include <span>

namespace qpm::win {

namespace {

using namespace detail;

const res::MenuItem* findItem(std::span<const res::MenuItem> items, std::uint16_t id) {
    for (const res::MenuItem& item : items) {
        if (item.id == id) {
            return &item;
        }
        if (const res::MenuItem* inner = findItem(item.submenu, id)) {
            return inner;
        }
    }
    return nullptr;
}

// The main window's frame while the operator may use it, or why it may not be used.
GestureResult mainWindowState(Window*& frame) {
    auto& s = services();
    frame = s.windows.find(s.mainFrame, WindowKind::Frame);
    if (frame == nullptr) {
        return GestureResult::kNoMainWindow;
    }
    if (!s.dialogStack.empty()) {
        return GestureResult::kDialogOpen;
    }
    return GestureResult::kOk;
}

} // namespace

std::string_view describe(GestureResult result) {
    switch (result) {
    case GestureResult::kOk:
        return "done";
    case GestureResult::kNoDialog:
        return "no dialog is open";
    case GestureResult::kNoSuchControl:
        return "the open dialog has no such control";
    case GestureResult::kWrongKind:
        return "the control is of the wrong kind for this";
    case GestureResult::kDialogOpen:
        return "the main window cannot be used while a dialog is open";
    case GestureResult::kNoSuchMenuItem:
        return "the menu has no such item";
    case GestureResult::kNoMainWindow:
        return "there is no main window";
    }
    return "unknown result";
}

namespace gestures {

// An item that holds items only opens its submenu; a plain item, or one whose submenu is
// empty, is a command.
GestureResult menuCommand(std::uint16_t itemId) {
    Window* frame = nullptr;
    if (const GestureResult state = mainWindowState(frame); state != GestureResult::kOk) {
        return state;
    }
    const res::MenuItem* item =
        frame->frame.menu == nullptr ? nullptr : findItem(frame->frame.menu->items, itemId);
    if (item == nullptr) {
        return GestureResult::kNoSuchMenuItem;
    }
    if (item->submenu.empty()) {
        postCommand(frame->frame.client, item->id, CMDSRC_MENU);
    }
    return GestureResult::kOk;
}

GestureResult key(KeyPress key) {
    if (Window* dialog = activeDialogWindow()) {
        return dialogKey(*dialog, key);
    }
    Window* frame = nullptr;
    if (const GestureResult state = mainWindowState(frame); state != GestureResult::kOk) {
        return state;
    }
    if (const res::AcceleratorTable* table = frame->frame.accelerators) {
        for (const res::Accelerator& entry : table->entries) {
            if (entry.key == key.key && entry.modifiers == key.modifiers) {
                postCommand(frame->frame.client, entry.command, CMDSRC_ACCELERATOR);
                break;
            }
        }
    }
    return GestureResult::kOk;
}

GestureResult requestClose() {
    Window* frame = nullptr;
    if (const GestureResult state = mainWindowState(frame); state != GestureResult::kOk) {
        return state;
    }
    WinPostMsg(frame->frame.client, WM_CLOSE, MPVOID, MPVOID);
    return GestureResult::kOk;
}

} // namespace gestures

} // namespace qpm::win
