// Every gesture the widgets pass to the dialog manager goes through here, so the event loop
// that waits for the operator knows when one has been made, and so that no gesture reaches the
// manager while the program waits for a slow request: it is held and made afterwards.
#pragma once

#include "frontend/qt/input_hold.h"
#include "win/frontend.h"

#include <functional>
#include <string>
#include <utility>

namespace qpm::qtfe {

class GestureRelay {
  public:
    win::GestureResult menuCommand(std::uint16_t itemId) {
        return pass([itemId] { return win::gestures::menuCommand(itemId); });
    }
    win::GestureResult key(win::KeyPress key) {
        return pass([key] { return win::gestures::key(key); });
    }
    win::GestureResult click(std::uint16_t id) {
        return pass([id] { return win::gestures::click(id); });
    }
    win::GestureResult clearText(std::uint16_t id) {
        return pass([id] { return win::gestures::clearText(id); });
    }
    win::GestureResult typeChar(std::uint16_t id, char ch) {
        return pass([id, ch] { return win::gestures::typeChar(id, ch); });
    }
    win::GestureResult selectText(std::uint16_t id, std::size_t anchor, std::size_t cursor) {
        return pass([id, anchor, cursor] { return win::gestures::selectText(id, anchor, cursor); });
    }
    win::GestureResult insertText(std::uint16_t id, std::size_t at, std::string text) {
        return pass(
            [id, at, text = std::move(text)] { return win::gestures::insertText(id, at, text); });
    }
    win::GestureResult spin(std::uint16_t id, win::SpinDirection direction) {
        return pass([id, direction] { return win::gestures::spin(id, direction); });
    }
    win::GestureResult requestClose() {
        return pass([] { return win::gestures::requestClose(); });
    }
    // Paints through the program's window procedure; false, painting nothing, while the program
    // is inside a request and must not be called.
    bool paint(HWND hwnd, win::Surface& surface, const RECTL& rect) {
        if (hold_.holding()) {
            return false;
        }
        win::gestures::paint(hwnd, surface, rect);
        return true;
    }

    // Whether a gesture reached the manager since the last `forget`.
    bool made() const { return made_; }
    void forget() { made_ = false; }

    InputHold& hold() { return hold_; }
    bool holding() const { return hold_.holding(); }

  private:
    // A gesture made while input is held reaches the manager once the hold ends; until then the
    // widget that made it is told it went through, as it will.
    win::GestureResult pass(std::function<win::GestureResult()> gesture) {
        if (hold_.holding()) {
            hold_.later([this, gesture = std::move(gesture)] { note(gesture()); });
            return win::GestureResult::kOk;
        }
        return note(gesture());
    }

    win::GestureResult note(win::GestureResult result) {
        if (result == win::GestureResult::kOk) {
            made_ = true;
        }
        return result;
    }

    InputHold hold_;
    bool made_ = false;
};

} // namespace qpm::qtfe
