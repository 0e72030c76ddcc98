// The handle table of the window services: one record per window, dialog and control.
// It calls nothing: every other part of the window services reads and changes these records.
#pragma once

#include "qpm/pmtypes.h"
#include "win/resources.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qpm::win::detail {

enum class WindowKind : std::uint8_t { Frame, Client, Dialog, Control };

// What a control of a dialog holds; the front ends only ever see a copy of it.
struct ControlState {
    res::ControlKind kind = res::ControlKind::StaticText;
    res::Box box;
    bool checked = false;
    std::uint16_t textLimit = 32;
    std::vector<std::string> spinItems;
    std::int32_t spinIndex = 0;
    // Entry fields (win/entry_editing.h): cursor, selection anchor, overwrite mode.
    std::size_t cursor = 0;
    std::size_t anchor = 0;
    bool overwrite = false;
};

struct DialogState {
    std::uint16_t templateId = 0;
    res::Box box;
    std::vector<HWND> controls; // template order
    HWND focus = NULLHANDLE;    // a control of this dialog, or none
    bool ended = false;         // set by WinDismissDlg, read by the modal loop
    ULONG result = 0;
};

struct FrameState {
    HWND client = NULLHANDLE;
    const res::Menu* menu = nullptr;
    const res::AcceleratorTable* accelerators = nullptr;
    const res::Icon* icon = nullptr;
};

struct Window {
    HWND hwnd = NULLHANDLE;
    WindowKind kind = WindowKind::Client;
    std::uint16_t id = 0;
    std::string text;
    std::uint32_t style = 0;
    std::uint32_t frameFlags = 0; // frames and dialogs
    HWND parent = NULLHANDLE;
    HWND owner = NULLHANDLE;
    PFNWP proc = nullptr; // null for controls: they answer their own messages
    LONG cx = 0;          // client area size in pixels, as far as the front end has shown it
    LONG cy = 0;
    ControlState control;
    DialogState dialog;
    FrameState frame;
};

// WinDismissDlg and the default dialog procedure only record the result and mark the dialog
// ended; its modal loop checks the mark and takes the dialog down.
inline void markDialogEnded(Window& dialog, ULONG result) {
    dialog.dialog.ended = true;
    dialog.dialog.result = result;
}

// Handles are small numbers handed out in order and not reused until the table is cleared, so
// a message posted to a window that has gone can never reach a newer one.
class WindowTable {
  public:
    HWND add(Window window);
    Window* find(HWND hwnd);
    Window* find(HWND hwnd, WindowKind kind);
    void remove(HWND hwnd);
    void clear();

  private:
    static constexpr HWND kFirstHandle = 2; // 1 is the desktop
    std::map<HWND, Window> windows_;
    HWND next_ = kFirstHandle;
};

} // namespace qpm::win::detail
