// A front end for tests: it records what the window services tell it as lines of text and plays
// queued gestures when the services wait for the operator.
//
// Usage:
//   qpm::win::resetWindowServices();
//   FakeFrontEnd fe;                       // installs itself; uninstalls when it goes
//   fe.then([] { qpm::win::gestures::click(1); });
//   ... run the code under test ...
//   EXPECT_THAT(fe.events, ElementsAre("dialog 100 \"Title\"", "dismiss 100 1"));
//
// Each waitForGesture() plays the next queued gesture (any callable: it may make one gesture,
// several, or none). When the queue is empty it records "out of gestures" and posts WM_QUIT,
// which ends every modal loop and the main loop, so a test that runs out can never hang.
//
// Event lines (ids are control or template ids, never handles, so that tests read well):
//   window "TITLE"                  mainWindowCreated
//   title HWND "TEXT"               windowTextChanged (a dialog's or the main frame's handle)
//   dialog ID "TITLE"               dialogShown (the view is kept in `shown`)
//   dismiss ID RESULT               dialogEnded
//   changed ID                      controlChanged (off unless `recordControlChanges`)
//   focus ID                        focusChanged (off unless `recordFocus`)
//   invalidate L B R T              invalidate
//   box "TITLE" "TEXT" STYLE        messageBox, answered with `boxAnswer` (MBID_OK)
//   alarm TYPE / tone FREQ MS       alarm / tone
//   menu bar                        menuBarActivated
//   wait                            waitForGesture (off unless `recordWaits`)
//   out of gestures                 waitForGesture with nothing queued
#pragma once

#include "qpm/pmwin.h"
#include "win/frontend.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FakeFrontEnd : public qpm::win::FrontEnd {
  public:
    FakeFrontEnd() { qpm::win::setFrontEnd(this); }
    ~FakeFrontEnd() override { qpm::win::setFrontEnd(nullptr); }
    FakeFrontEnd(const FakeFrontEnd&) = delete;
    FakeFrontEnd& operator=(const FakeFrontEnd&) = delete;

    // Queues a gesture for a later waitForGesture(); returns *this to chain.
    FakeFrontEnd& then(std::function<void()> gesture) {
        gestures.push_back(std::move(gesture));
        return *this;
    }

    // True when `line` was recorded.
    bool saw(std::string_view line) const {
        return std::ranges::find(events, line) != events.end();
    }

    // The recorded lines so far, which are then forgotten.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
    std::deque<std::function<void()>> gestures;
    std::vector<qpm::win::DialogView> shown; // every dialog view shown, in order
    ULONG boxAnswer = MBID_OK;
    bool recordControlChanges = false;
    bool recordFocus = false;
    bool recordWaits = false;

    void mainWindowCreated(const qpm::win::MainWindowView& view) override {
        events.push_back("window " + quoted(view.title));
    }
    void windowTextChanged(HWND hwnd, std::string_view text) override {
        events.push_back("title " + std::to_string(hwnd) + " " + quoted(text));
    }
    void dialogShown(const qpm::win::DialogView& view) override {
        shown.push_back(view);
        events.push_back("dialog " + std::to_string(view.id) + " " + quoted(view.title));
    }
    void dialogEnded(HWND, std::uint16_t dialogId, ULONG result) override {
        events.push_back("dismiss " + std::to_string(dialogId) + " " + std::to_string(result));
    }
    void controlChanged(HWND, std::uint16_t controlId) override {
        if (recordControlChanges) {
            events.push_back("changed " + std::to_string(controlId));
        }
    }
    void focusChanged(HWND, std::uint16_t controlId) override {
        if (recordFocus) {
            events.push_back("focus " + std::to_string(controlId));
        }
    }
    void invalidate(HWND, const RECTL& r) override {
        events.push_back("invalidate " + std::to_string(r.xLeft) + " " + std::to_string(r.yBottom) +
                         " " + std::to_string(r.xRight) + " " + std::to_string(r.yTop));
    }
    ULONG messageBox(std::string_view title, std::string_view text, ULONG style) override {
        events.push_back("box " + quoted(title) + " " + quoted(text) + " " + std::to_string(style));
        return boxAnswer;
    }
    void alarm(ULONG type) override { events.push_back("alarm " + std::to_string(type)); }
    void tone(ULONG frequency, ULONG milliseconds) override {
        events.push_back("tone " + std::to_string(frequency) + " " + std::to_string(milliseconds));
    }
    void menuBarActivated(HWND) override { events.push_back("menu bar"); }
    void waitForGesture() override {
        if (gestures.empty()) {
            events.push_back("out of gestures");
            WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
            return;
        }
        if (recordWaits) {
            events.push_back("wait");
        }
        auto gesture = std::move(gestures.front());
        gestures.pop_front();
        gesture();
    }

  private:
    // Appended: GCC 12 at -O3 warns falsely of an overlapping copy in `"\"" + std::string{text}`.
    static std::string quoted(std::string_view text) {
        std::string out = "\"";
        out += text;
        out += '"';
        return out;
    }
};

// A surface that records every fill as "fill L B R T COLOUR".
class FakeSurface : public qpm::win::Surface {
  public:
    void fillRect(const RECTL& r, LONG colour) override {
        fills.push_back("fill " + std::to_string(r.xLeft) + " " + std::to_string(r.yBottom) + " " +
                        std::to_string(r.xRight) + " " + std::to_string(r.yTop) + " " +
                        std::to_string(colour));
    }
    std::vector<std::string> fills;
};
