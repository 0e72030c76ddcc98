/*
 * Plays a random operator on the program's windows until a set number of actions is made, then
 * shuts it down. Each call of waitForGesture() runs the check and then makes one move: in the
 * active dialog if there is one, otherwise in the main window, or through finish() once the quota
 * is reached. Gestures are reported through act(), which counts them, collects refusals and keeps
 * a short trail for recentActions(). Menu choices need the ids gathered by mainWindowCreated();
 * without them the main window gets only keys.
 */
#include "soak/random_operator.h"

#include "qpm/pmwin.h"

#include <utility>

namespace soak {

namespace {

using namespace qpm;
using win::GestureResult;

void collect(std::span<const res::MenuItem> items, std::vector<std::uint16_t>& ids) {
    for (const res::MenuItem& item : items) {
        ids.push_back(item.id); // a submenu's own item too: choosing it is a valid gesture
        collect(item.submenu, ids);
    }
}

// The key appears as its numeric code after the modifier names, so Alt with Backspace reads "Alt+"
// and a number.
std::string keyName(const win::KeyPress& key) {
    std::string name;
    if (key.modifiers & res::kShift) {
        name += "Shift+";
    }
    if (key.modifiers & res::kAlt) {
        name += "Alt+";
    }
    return name + std::to_string(static_cast<int>(key.key));
}

// Keys an operator presses in the main window and in dialogs.
constexpr win::KeyPress kMainKeys[] = {{res::VirtualKey::F3, res::kNoModifier},
                                       {res::VirtualKey::Backspace, res::kAlt},
                                       {res::VirtualKey::Delete, res::kShift},
                                       {res::VirtualKey::Enter, res::kNoModifier},
                                       {res::VirtualKey::Tab, res::kNoModifier}};
constexpr win::KeyPress kEsc{res::VirtualKey::Esc, res::kNoModifier};
constexpr win::KeyPress kEnter{res::VirtualKey::Enter, res::kNoModifier};
constexpr win::KeyPress kTab{res::VirtualKey::Tab, res::kNoModifier};

// Mostly what the fields ask for (digits, hex digits), sometimes anything printable.
constexpr std::string_view kTypical = "0123456789012345678901234567890123456789abcdefABCDEF";

} // namespace

// The action count is the point where closing starts, not a hard cap, because the gestures of
// finish() are counted too. An empty check is allowed and skipped.
RandomOperator::RandomOperator(std::uint32_t seed, int actions, std::function<void()> check)
    : random_(seed), actions_(actions), check_(std::move(check)) {}

void RandomOperator::mainWindowCreated(const win::MainWindowView& view) {
    if (view.menu != nullptr) {
        collect(view.menu->items, menuItems_);
        if (!view.menu->items.empty()) {
            portSelection_ = view.menu->items.front().id;
        }
    }
}

void RandomOperator::dialogShown(const win::DialogView& view) {
    ++dialogsShown[view.id];
}

ULONG RandomOperator::messageBox(std::string_view, std::string_view, ULONG) {
    // Each box is answered with OK at once and only counted, so it uses up no action.
    ++boxes;
    return MBID_OK;
}

// The gesture has already been made when this runs, as its result is an argument. A refusal is
// noted but does not stop the run.
void RandomOperator::act(std::string what, GestureResult result) {
    ++made;
    if (result != GestureResult::kOk) {
        refusals.push_back(what + ": " + std::string(win::describe(result)));
    }
    // Moved only after the refusal text above has copied it.
    recent_.push_back(std::move(what));
    // Keeps the latest 24 actions, oldest first.
    if (recent_.size() > 24) {
        recent_.pop_front();
    }
}

std::string RandomOperator::recentActions() const {
    std::string text;
    for (const auto& line : recent_) {
        text += "  " + line + "\n";
    }
    return text;
}

void RandomOperator::mainWindowGesture() {
    // Nine times in ten a menu item is chosen, otherwise a key. An empty menu list goes straight
    // to the keys, which also avoids picking from zero items.
    if (!menuItems_.empty() && pick(10) < 9) {
        // The first item selects the port; without it every other dialog refuses at once.
        const std::uint16_t id =
            pick(4) == 0 ? portSelection_
                         : menuItems_[pick(static_cast<std::uint32_t>(menuItems_.size()))];
        act("menu " + std::to_string(id), win::gestures::menuCommand(id));
        return;
    }
    const win::KeyPress key = kMainKeys[pick(std::size(kMainKeys))];
    act("key " + keyName(key), win::gestures::key(key));
}

void RandomOperator::typeInto(const win::ControlView& entry) {
    // Lengths run from 0 to two past the limit: a limit of 5 gives 0 to 7, so empty, full and
    // overlong input all occur.
    const std::uint32_t length = pick(entry.textLimit + 3u);
    std::string text;
    for (std::uint32_t i = 0; i < length; ++i) {
        // One character in eight is any printable one, from space (32) to tilde (126). The rest
        // come from kTypical, where 40 of the 52 characters are digits.
        text += pick(8) == 0 ? static_cast<char>(' ' + pick(95))
                             : kTypical[pick(static_cast<std::uint32_t>(kTypical.size()))];
    }
    // After the first refusal the remaining characters are skipped. The whole entry counts as one
    // action, and its record shows the full intended text even if typing stopped early.
    GestureResult result = win::gestures::clearText(entry.id);
    for (const char ch : text) {
        if (result == GestureResult::kOk) {
            result = win::gestures::typeChar(entry.id, ch);
        }
    }
    act("type " + std::to_string(entry.id) + " " + text, result);
}

void RandomOperator::dialogGesture(const win::DialogView& dialog) {
    // Of 100 rolls, 0 to 7 press Esc, 8 to 11 Enter and 12 to 15 Tab; the other 84 go to a
    // control. A dialog without controls always gets Esc.
    const std::uint32_t roll = pick(100);
    if (roll < 8 || dialog.controls.empty()) {
        act("key Esc", win::gestures::key(kEsc));
        return;
    }
    if (roll < 12) {
        act("key Enter", win::gestures::key(kEnter));
        return;
    }
    if (roll < 16) {
        act("key Tab", win::gestures::key(kTab));
        return;
    }
    // Static text, bars and read-only fields take no gesture, so another control is drawn, up to
    // eight times. If none fits, the Esc at the end still makes this call count as an action.
    for (int tries = 0; tries < 8; ++tries) {
        const auto& control =
            dialog.controls[pick(static_cast<std::uint32_t>(dialog.controls.size()))];
        const std::string id = std::to_string(control.id);
        switch (control.kind) {
        case res::ControlKind::PushButton:
        case res::ControlKind::RadioButton:
            act("click " + id, win::gestures::click(control.id));
            return;
        case res::ControlKind::EntryField:
            if (!control.readOnly) {
                typeInto(control);
                return;
            }
            break;
        case res::ControlKind::SpinButton: {
            const bool up = pick(2) == 0;
            act("spin " + id + (up ? " up" : " down"),
                win::gestures::spin(control.id,
                                    up ? win::SpinDirection::kUp : win::SpinDirection::kDown));
            return;
        }
        case res::ControlKind::StaticText:
        case res::ControlKind::Bar:
            break;
        }
    }
    act("key Esc", win::gestures::key(kEsc));
}

// Esc to whatever dialog is open, then the main window is closed; a dialog that outlasts many
// Escs, or a wait after the close, ends the loops with WM_QUIT so the run always ends.
void RandomOperator::finish() {
    // The counter moves only until the close is requested, so the 65th call gives up on a stubborn
    // dialog. Later calls post again, as one WM_QUIT ends only one message loop.
    if (closeRequested_ || ++finishing_ > 64) {
        WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        return;
    }
    if (win::activeDialog()) {
        act("key Esc", win::gestures::key(kEsc));
        return;
    }
    // From here on finish() posts WM_QUIT rather than asking for the close a second time.
    closeRequested_ = true;
    act("close", win::gestures::requestClose());
}

void RandomOperator::waitForGesture() {
    // Runs before the quota test, so the state left by the last gesture is checked too, as is each
    // step of the shutdown.
    if (check_) {
        check_();
    }
    if (made >= actions_) {
        finish();
        return;
    }
    if (const auto dialog = win::activeDialog()) {
        dialogGesture(*dialog);
    } else {
        mainWindowGesture();
    }
}

} // namespace soak
