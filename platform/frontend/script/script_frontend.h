// The headless presentation: operator actions from a script, one a line, and a transcript of
// events on an output stream, one a line, flushed as written, so another program can drive it
// live through a pipe.
//
// An action is read only when the window services wait for a gesture, so the transcript shows
// each action (`> ACTION`) right before its effects.
#pragma once

#include "win/frontend.h"

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace qpm::scriptfe {

// A script line that cannot be carried out. It unwinds the program's loops from inside
// waitForGesture up to the launcher, which prints `error: line N: WHY` and ends the run. It is
// deliberately not a std::exception, so no handler on the way takes it for a failure of its own.
struct ScriptError {
    int line = 0;
    std::string why;
};

class ScriptFrontEnd final : public win::FrontEnd {
  public:
    ScriptFrontEnd(std::istream& script, std::ostream& transcript);

    void mainWindowCreated(const win::MainWindowView& view) override;
    void windowTextChanged(HWND hwnd, std::string_view text) override;
    void dialogShown(const win::DialogView& view) override;
    void dialogEnded(HWND hwnd, std::uint16_t dialogId, ULONG result) override;
    void controlChanged(HWND dialog, std::uint16_t controlId) override;
    void focusChanged(HWND dialog, std::uint16_t controlId) override;
    void invalidate(HWND hwnd, const RECTL& rect) override;
    ULONG messageBox(std::string_view title, std::string_view text, ULONG style) override;
    void alarm(ULONG type) override;
    void tone(ULONG frequency, ULONG milliseconds) override;
    // Carries out the next action of the script; at its end, Esc to an open dialog or a close
    // of the main window. Throws ScriptError.
    void waitForGesture() override;

    // A line of the request trace, in its place among the events; the launcher routes the
    // trace here with --trace.
    void traceLine(std::string_view line);

    // Writes `exit CODE` once the program has ended.
    void programEnded(int code);

  private:
    void write(std::string_view line);
    void announceMainWindow();
    void endScript();

    std::istream& script_;
    std::ostream& transcript_;
    int lineNumber_ = 0;
    bool endOfScript_ = false;
    int endingGestures_ = 0;
    HWND mainFrame_ = 0;
    std::string mainTitle_;
    bool mainCreated_ = false;
    bool mainAnnounced_ = false;
};

} // namespace qpm::scriptfe
