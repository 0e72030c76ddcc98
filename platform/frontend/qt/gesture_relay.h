// Every gesture the widgets pass to the dialog manager goes through here, so the event loop
// that waits for the operator knows when one has been made.
#pragma once

#include "win/frontend.h"

namespace qpm::qtfe {

class GestureRelay {
  public:
    win::GestureResult menuCommand(std::uint16_t itemId) {
        return note(win::gestures::menuCommand(itemId));
    }
    win::GestureResult key(win::KeyPress key) { return note(win::gestures::key(key)); }
    win::GestureResult click(std::uint16_t id) { return note(win::gestures::click(id)); }
    win::GestureResult clearText(std::uint16_t id) { return note(win::gestures::clearText(id)); }
    win::GestureResult typeChar(std::uint16_t id, char ch) {
        return note(win::gestures::typeChar(id, ch));
    }
    win::GestureResult spin(std::uint16_t id, win::SpinDirection direction) {
        return note(win::gestures::spin(id, direction));
    }
    win::GestureResult requestClose() { return note(win::gestures::requestClose()); }

    // Whether a gesture reached the manager since the last `forget`.
    bool made() const { return made_; }
    void forget() { made_ = false; }

  private:
    win::GestureResult note(win::GestureResult result) {
        if (result == win::GestureResult::kOk) {
            made_ = true;
        }
        return result;
    }

    bool made_ = false;
};

} // namespace qpm::qtfe
