// The headless presentation: operator actions from a script, one a line, and a transcript of
// events on an output stream, one a line, flushed as written, so another program can drive it
// live through a pipe.
//
// An action is read only when the window services wait for a gesture, so the transcript shows
// each action (`> ACTION`) right before its effects.
#pragma once

#include "win/frontend.h"

#include <istream>
#include <optional>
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

// The transcript could not be written (a full disk, a closed or broken pipe). Unwinds like
// ScriptError at the next gesture: a run whose transcript is lost must not go on as if it were
// read. ScriptFrontEnd::lostTranscript() tells why.
struct TranscriptLost {};

// Where the script comes from. A file is read to its end, so a line the program never got to
// is reported; standard input may be a live pipe, which is read no further once `close` was
// carried out (the other side may be waiting for the transcript, not about to send more).
enum class ScriptInput { kFile, kStandardInput };

class ScriptFrontEnd final : public win::FrontEnd {
  public:
    ScriptFrontEnd(std::istream& script, std::ostream& transcript,
                   ScriptInput input = ScriptInput::kStandardInput);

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

    // Once the program has ended: a script file must hold no action after that point. Throws
    // ScriptError.
    void checkRestOfScript();

    // Writes `exit CODE` once the program has ended.
    void programEnded(int code);

    // Set once a transcript line could not be written: the errno of the failed write, 0 when
    // none was given. Nothing more is written after it.
    std::optional<int> lostTranscript() const { return lost_; }

  private:
    void write(std::string_view line);
    void announceMainWindow();
    void endScript();
    // The next line that holds an action, or nothing at the end of the script. Throws
    // ScriptError for a line that cannot be read.
    std::optional<std::string> nextActionLine();

    std::streambuf& script_;
    std::ostream& transcript_;
    ScriptInput input_;
    int lineNumber_ = 0;
    int closeLine_ = 0; // the line whose `close` was carried out
    bool endOfScript_ = false;
    std::optional<int> lost_;
    int endingGestures_ = 0;
    HWND mainFrame_ = 0;
    std::string mainTitle_;
    bool mainCreated_ = false;
    bool mainAnnounced_ = false;
};

} // namespace qpm::scriptfe
