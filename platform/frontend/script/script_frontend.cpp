/*
 * Drives the program from a script and writes what happens to a transcript. Each wait for a
 * gesture carries out at most one script action and returns, so its effects arrive through the
 * event methods before the next wait reads on. When the script runs out, further waits send ending
 * gestures instead. Script errors are thrown from inside the wait, while a failed write is
 * remembered in `lost_` and thrown at the next check.
 */
#include "frontend/script/script_frontend.h"

#include "frontend/script/action.h"
#include "frontend/script/dialog_listing.h"
#include "frontend/script/line_reader.h"
#include "frontend/script/quoting.h"
#include "qpm/pmwin.h"

#include <cerrno>

namespace qpm::scriptfe {
namespace {

using win::GestureResult;
namespace gestures = win::gestures;

// Esc to each open dialog and one close of the main window end any program that behaves; a
// program that ignores them would otherwise be asked for ever.
constexpr int kEndingGestureLimit = 32;

// Replaces the field's content: it is cleared first, so an empty text just empties it. Typing
// stops at the first refused character, and those typed before it stay.
GestureResult typeText(std::uint16_t id, std::string_view text) {
    GestureResult result = gestures::clearText(id);
    for (std::size_t i = 0; i < text.size() && result == GestureResult::kOk; ++i) {
        result = gestures::typeChar(id, text[i]);
    }
    return result;
}

} // namespace

// Keeps the script's buffer, not the stream, so a read error thrown by the buffer reaches
// readLine. The script must have a buffer, and it and the transcript must outlive this object.
ScriptFrontEnd::ScriptFrontEnd(std::istream& script, std::ostream& transcript, ScriptInput input)
    : script_(*script.rdbuf()), transcript_(transcript), input_(input) {}

void ScriptFrontEnd::write(std::string_view line) {
    if (lost_) {
        return;
    }
    // Cleared so that an old error number is not recorded as the cause. The flush makes a failure
    // show up at this line, not at a later one.
    errno = 0;
    transcript_ << line << '\n' << std::flush;
    if (!transcript_) {
        // Being set is what marks the loss, so a stored 0 still counts and stops later writes.
        lost_ = errno;
    }
}

// Nothing is written yet: the window is announced at the first wait, with whatever title it has by
// then.
void ScriptFrontEnd::mainWindowCreated(const win::MainWindowView& view) {
    mainCreated_ = true;
    mainFrame_ = view.frame;
    mainTitle_ = view.title;
}

void ScriptFrontEnd::windowTextChanged(HWND hwnd, std::string_view text) {
    // Before the main window exists `mainFrame_` is 0, so the flag is needed to keep a zero handle
    // from matching.
    if (mainCreated_ && hwnd == mainFrame_) {
        mainTitle_ = std::string(text);
    }
}

void ScriptFrontEnd::dialogShown(const win::DialogView& view) {
    write("dialog " + std::to_string(view.id) + " " + quoted(view.title));
}

void ScriptFrontEnd::dialogEnded(HWND, std::uint16_t dialogId, ULONG result) {
    write("dismiss " + std::to_string(dialogId) + " " + std::to_string(result));
}

void ScriptFrontEnd::controlChanged(HWND, std::uint16_t) {}

void ScriptFrontEnd::focusChanged(HWND, std::uint16_t) {}

void ScriptFrontEnd::invalidate(HWND, const RECTL&) {}

// Answers OK at once, whatever buttons the style asks for, and takes no line from the script.
ULONG ScriptFrontEnd::messageBox(std::string_view title, std::string_view text, ULONG) {
    write("box " + quoted(title) + " " + quoted(text));
    return MBID_OK;
}

void ScriptFrontEnd::alarm(ULONG) {
    write("beep");
}

void ScriptFrontEnd::tone(ULONG frequency, ULONG milliseconds) {
    write("beep " + std::to_string(frequency) + " " + std::to_string(milliseconds));
}

void ScriptFrontEnd::traceLine(std::string_view line) {
    write(line);
}

void ScriptFrontEnd::programEnded(int code) {
    write("exit " + std::to_string(code));
}

void ScriptFrontEnd::announceMainWindow() {
    if (mainCreated_ && !mainAnnounced_) {
        mainAnnounced_ = true;
        write("window " + quoted(mainTitle_));
    }
}

namespace {

// Why a gesture was refused, naming the id the line gave.
std::string refusal(const Action& action, GestureResult result) {
    const std::string id = std::to_string(action.id);
    switch (result) {
    case GestureResult::kNoSuchMenuItem:
        return "the menu has no item " + id;
    case GestureResult::kNoSuchControl:
        return "the open dialog has no control " + id;
    case GestureResult::kWrongKind:
        switch (action.kind) {
        case Action::Kind::kType:
            return "control " + id + " is not an entry field that can be typed into";
        case Action::Kind::kSpin:
            return "control " + id + " is not a spin button";
        default:
            return "control " + id + " cannot be clicked";
        }
    default:
        return std::string(win::describe(result));
    }
}

// Why a line after the end of the program's run cannot be carried out.
std::string afterTheEnd(int closeLine) {
    if (closeLine > 0) {
        return "a line after close (line " + std::to_string(closeLine) + ")";
    }
    return "a line after the program ended";
}

} // namespace

std::optional<std::string> ScriptFrontEnd::nextActionLine() {
    for (;;) {
        ReadLine read = readLine(script_);
        if (read.status == ReadLine::Status::kEnd) {
            return std::nullopt;
        }
        // Blank lines and comments count too, so the number matches the script as an editor shows
        // it. The end of the input does not count.
        ++lineNumber_;
        switch (read.status) {
        case ReadLine::Status::kFailed:
            throw ScriptError{lineNumber_, read.why};
        case ReadLine::Status::kTooLong:
            throw ScriptError{lineNumber_, "the line is longer than " +
                                               std::to_string(kMaxLineBytes) + " bytes"};
        default:
            break;
        }
        // Removes the carriage return of a CRLF line end, which `type` would otherwise enter as
        // part of its text.
        if (!read.text.empty() && read.text.back() == '\r') {
            read.text.pop_back();
        }
        // A malformed line is not a skip, so it is returned, echoed by the caller and refused
        // there.
        if (!parseLine(read.text).skip) {
            return std::move(read.text);
        }
    }
}

void ScriptFrontEnd::checkRestOfScript() {
    // Nothing is left to check if the end was already reached. Otherwise blank lines and comments
    // may still follow, but the first other line is echoed and refused.
    if (input_ != ScriptInput::kFile || endOfScript_) {
        return;
    }
    endOfScript_ = true;
    if (const auto line = nextActionLine()) {
        write("> " + escaped(*line));
        throw ScriptError{lineNumber_, afterTheEnd(closeLine_)};
    }
}

void ScriptFrontEnd::waitForGesture() {
    announceMainWindow();
    while (!endOfScript_) {
        // Checked before reading, so no further line is taken from the script once its effects
        // could not be recorded.
        if (lost_) {
            throw TranscriptLost{};
        }
        const auto line = nextActionLine();
        if (!line) {
            endOfScript_ = true;
            break;
        }
        // Echoed before anything is done with it, so a reader sees which line failed.
        write("> " + escaped(*line));
        // If the echo itself was lost, the action is not carried out.
        if (lost_) {
            throw TranscriptLost{};
        }
        // Comes into play for a script file: a program that still waits after `close` gets here if
        // the file holds another action. At the end of the file it goes on to endScript().
        if (closeLine_ > 0) {
            throw ScriptError{lineNumber_, afterTheEnd(closeLine_)};
        }
        const ParsedLine parsed = parseLine(*line);
        if (!parsed.action) {
            throw ScriptError{lineNumber_, parsed.error};
        }
        const Action& action = *parsed.action;
        GestureResult result = GestureResult::kOk;
        switch (action.kind) {
        case Action::Kind::kMenu:
            result = gestures::menuCommand(action.id);
            break;
        case Action::Kind::kKey:
            result = gestures::key(action.key);
            break;
        case Action::Kind::kClick:
            result = gestures::click(action.id);
            break;
        case Action::Kind::kType:
            result = typeText(action.id, action.text);
            break;
        case Action::Kind::kSpin:
            result = gestures::spin(action.id, action.direction);
            break;
        case Action::Kind::kShow:
            if (const auto dialog = win::activeDialog()) {
                for (const std::string& shown : listDialog(*dialog)) {
                    write(shown);
                }
            } else {
                // Listing without an open dialog is refused like a failed gesture and ends the
                // run.
                result = GestureResult::kNoDialog;
            }
            break;
        case Action::Kind::kClose:
            result = gestures::requestClose();
            break;
        }
        if (result != GestureResult::kOk) {
            throw ScriptError{lineNumber_, refusal(action, result)};
        }
        if (action.kind == Action::Kind::kClose) {
            closeLine_ = lineNumber_;
            // The other end of a pipe may wait for the transcript before it sends anything or
            // closes its side: nothing more is read from it.
            endOfScript_ = input_ == ScriptInput::kStandardInput;
        }
        return;
    }
    // The loop may have been passed over, or have stopped at the end of the input, so a loss
    // during the last action's effects is caught here.
    if (lost_) {
        throw TranscriptLost{};
    }
    endScript();
}

// Sends one gesture per call and relies on the program waiting again to send the next. The first
// 32 calls may act; the 33rd gives up.
void ScriptFrontEnd::endScript() {
    const int after = lineNumber_ + 1;
    if (++endingGestures_ > kEndingGestureLimit) {
        throw ScriptError{after, "the program does not end after the script"};
    }
    // An open dialog is dismissed before the main window is asked to close; with two open, that
    // takes two waits if Esc ends each.
    if (win::activeDialog()) {
        const GestureResult result = gestures::key({res::VirtualKey::Esc, res::kNoModifier});
        if (result != GestureResult::kOk) {
            throw ScriptError{after, std::string(win::describe(result))};
        }
        return;
    }
    const GestureResult result = gestures::requestClose();
    if (result != GestureResult::kOk) {
        throw ScriptError{after, "the program does not end after the script: " +
                                     std::string(win::describe(result))};
    }
}

} // namespace qpm::scriptfe
