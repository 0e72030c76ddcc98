// The one interface between the window and dialog services and a presentation.
//
// The dialog manager owns the truth (platform/win); a front end only draws the state it reads
// through the views below and turns the operator's gestures into calls of `Gestures`. Both front
// ends (Qt and script) implement `FrontEnd`, and a test can implement it too to drive the
// manager without a display.
#pragma once

#include "qpm/pmtypes.h"
#include "win/resources.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qpm::win {

// ---- What a front end reads ---------------------------------------------------------------

struct ControlView {
    HWND hwnd = 0;
    std::uint16_t id = 0;
    res::ControlKind kind = res::ControlKind::StaticText;
    std::uint32_t style = 0;            // template style bits (WS_TABSTOP, BS_*, ES_* ...)
    res::Box box;                       // dialog units, as in the template
    std::string text;                   // entry: its text; spin: the shown item; others: label
    bool checked = false;               // radio buttons
    bool automatic = false;             // radio buttons: BS_AUTORADIOBUTTON
    bool readOnly = false;              // entry fields (ES_READONLY) and spin buttons
    std::uint16_t textLimit = 32;       // entry fields
    std::vector<std::string> spinItems; // spin buttons
    std::int32_t spinIndex = 0;         // spin buttons
    // Entry fields: the cursor and the other end of the selection (equal when nothing is
    // selected), as character positions 0 .. text size; whether typing overwrites.
    std::size_t cursor = 0;
    std::size_t anchor = 0;
    bool overwrite = false;
};

struct DialogView {
    HWND hwnd = 0;
    std::uint16_t id = 0; // template id
    std::string title;
    res::Box box;
    std::uint32_t frameFlags = 0;
    std::vector<ControlView> controls; // template order
    std::uint16_t focusId = 0;         // 0 when no control has the focus
};

struct MainWindowView {
    HWND frame = 0;
    HWND client = 0;
    std::string title;
    const res::Menu* menu = nullptr;                     // null without FCF_MENU
    const res::AcceleratorTable* accelerators = nullptr; // null without FCF_ACCELTABLE
    const res::Icon* icon = nullptr;                     // null without FCF_ICON
    std::uint32_t frameFlags = 0;
};

// A drawing surface handed in with a paint; the manager fills rectangles on it in window
// coordinates (origin bottom left) with a colour index (CLR_*).
class Surface {
  public:
    virtual ~Surface() = default;
    virtual void fillRect(const RECTL& rect, LONG colour) = 0;
};

// ---- What the manager tells a front end ----------------------------------------------------

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    // The main frame window exists (it may still have no title).
    virtual void mainWindowCreated(const MainWindowView& view) = 0;
    // A window's title changed (the main frame's or a dialog's).
    virtual void windowTextChanged(HWND hwnd, std::string_view text) = 0;
    // A dialog is shown: after WM_INITDLG, and only if it was not dismissed there.
    virtual void dialogShown(const DialogView& view) = 0;
    // A dialog ended with `result`, also one dismissed during its initialisation.
    virtual void dialogEnded(HWND hwnd, std::uint16_t dialogId, ULONG result) = 0;
    // A control's state (text, check mark, spin index, limit) changed.
    virtual void controlChanged(HWND dialog, std::uint16_t controlId) = 0;
    // The focus moved to `controlId` of `dialog` (0: no control).
    virtual void focusChanged(HWND dialog, std::uint16_t controlId) = 0;
    // Part of a window must be repainted; the front end later calls Gestures::paint.
    virtual void invalidate(HWND hwnd, const RECTL& rect) = 0;
    // A modal message box; the answer (MBID_*) comes back. `title` is empty for none.
    virtual ULONG messageBox(std::string_view title, std::string_view text, ULONG style) = 0;
    // The error alarm (WinAlarm) and a tone (DosBeep).
    virtual void alarm(ULONG type) = 0;
    virtual void tone(ULONG frequency, ULONG milliseconds) = 0;
    // Block until the operator has made at least one gesture (a call of Gestures), or return at
    // once if it makes none (a script's `show`); the manager calls it whenever its message
    // queue is empty, from WinGetMsg and from every modal loop.
    virtual void waitForGesture() = 0;

    // The operator asked for the main window's menu bar from the keyboard (F10): the front end
    // opens its first menu for choosing with the arrow keys. One without a menu bar on screen
    // has nothing to show.
    virtual void menuBarActivated(HWND /*frame*/) {}

    // The desktop's clipboard, which entry fields copy to and paste from. A front end without
    // one of the desktop's keeps the text here, for the life of the front end.
    virtual std::string clipboardText() { return clipboard_; }
    virtual void setClipboardText(std::string_view text) { clipboard_ = std::string(text); }

  private:
    std::string clipboard_;
};

// ---- What a front end tells the manager ---------------------------------------------------

enum class GestureResult {
    kOk,
    kNoDialog,       // a dialog gesture while no dialog is open
    kNoSuchControl,  // the open dialog has no control with that id
    kWrongKind,      // e.g. typing into a push button, spinning a radio button
    kDialogOpen,     // the main window was used while a dialog is open
    kNoSuchMenuItem, // no item of the main window's menu has that id
    kNoMainWindow,   // no main window exists
};

std::string_view describe(GestureResult result);

enum class SpinDirection { kUp, kDown };

// A virtual key, or (key None) a printable character: typed into an entry field, or with Ctrl
// one of its commands (Ctrl+A, Ctrl+X, Ctrl+C, Ctrl+V).
struct KeyPress {
    res::VirtualKey key = res::VirtualKey::None;
    std::uint8_t modifiers = res::kNoModifier;
    char character = 0;
};

// Gestures act on the active window: the open dialog if there is one, else the main window.
namespace gestures {
GestureResult menuCommand(std::uint16_t itemId); // an item with a submenu only opens it
GestureResult key(KeyPress key);
GestureResult click(std::uint16_t controlId);
GestureResult clearText(std::uint16_t controlId);         // empties an editable entry field
GestureResult typeChar(std::uint16_t controlId, char ch); // at the field's cursor
// A mouse press (anchor == cursor) or drag in an entry field, as character positions; a
// double-click selects the whole text (0 .. its size).
GestureResult selectText(std::uint16_t controlId, std::size_t anchor, std::size_t cursor);
// A middle click in an entry field on a desktop with a primary selection: `text` (the selection)
// goes in at character position `at`, as typed, within the limit and never in a read-only field.
GestureResult insertText(std::uint16_t controlId, std::size_t at, std::string_view text);
GestureResult spin(std::uint16_t controlId, SpinDirection direction);
GestureResult requestClose(); // the operator closes the main window
// Paints `rect` of `hwnd` on `surface` now (sends WM_PAINT to its window procedure).
void paint(HWND hwnd, Surface& surface, const RECTL& rect);
} // namespace gestures

// ---- Reading the state --------------------------------------------------------------------

std::optional<DialogView> activeDialog();
std::optional<MainWindowView> mainWindow();

// The front end that receives the manager's events; not owned. Set once by the launcher.
void setFrontEnd(FrontEnd* frontEnd);
// The resources of the program's module (NULLHANDLE in the program's calls); not owned.
void setModuleResources(const res::Bundle* bundle);

} // namespace qpm::win
