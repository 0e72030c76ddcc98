// The windows: classes, the standard frame window with its client, window texts, finding a
// window by id, and taking windows down (a window goes with everything it holds).
#include "win/windows.h"

#include "qpm/pmwin.h"
#include "win/messages.h"
#include "win/resource_lookup.h"
#include "win/services.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qpm::win::detail {

namespace {

void detachControl(Window& control) {
    Window* dialog = services().windows.find(control.parent, WindowKind::Dialog);
    if (dialog == nullptr) {
        return;
    }
    std::erase(dialog->dialog.controls, control.hwnd);
    if (dialog->dialog.focus == control.hwnd) {
        dialog->dialog.focus = NULLHANDLE;
    }
}

} // namespace

void destroyWindowTree(HWND hwnd, bool sendDestroy) {
    auto& s = services();
    Window* window = s.windows.find(hwnd);
    if (window == nullptr) {
        return;
    }
    if (sendDestroy && window->proc != nullptr) {
        window->proc(hwnd, WM_DESTROY, MPVOID, MPVOID);
        window = s.windows.find(hwnd); // the procedure may have taken it down itself
        if (window == nullptr) {
            return;
        }
    }
    std::vector<HWND> held = window->dialog.controls;
    if (window->frame.client != NULLHANDLE) {
        held.push_back(window->frame.client);
    }
    if (window->kind == WindowKind::Control) {
        detachControl(*window);
    }
    if (s.mainFrame == hwnd) {
        s.mainFrame = NULLHANDLE;
    }
    s.windows.remove(hwnd);
    dropMessagesFor(hwnd);
    for (HWND child : held) {
        destroyWindowTree(child, sendDestroy);
    }
}

} // namespace qpm::win::detail

using namespace qpm::win::detail;

namespace {

// The client size the shell gives a new frame, until the front end paints it at its own size.
constexpr LONG kShellClientWidth = 640;
constexpr LONG kShellClientHeight = 400;
// The window id of a frame's client window.
constexpr std::uint16_t kClientId = 0x8008;

std::string textOrEmpty(PCSZ text) {
    return text == nullptr ? std::string{} : std::string{text};
}

void attachFrameResources(Window& frame, HMODULE module, ULONG id) {
    if ((frame.frameFlags & FCF_MENU) != 0) {
        frame.frame.menu = findMenu(module, id);
    }
    if ((frame.frameFlags & FCF_ACCELTABLE) != 0) {
        frame.frame.accelerators = findAcceleratorTable(module, id);
    }
    if ((frame.frameFlags & FCF_ICON) != 0) {
        frame.frame.icon = findIcon(module, id);
    }
}

} // namespace

BOOL WinRegisterClass(HAB /*hab*/, PCSZ pszClassName, PFNWP pfnWndProc, ULONG /*flStyle*/,
                      ULONG /*cbWindowData*/) {
    auto& s = services();
    if (s.switches.registerClass || pszClassName == nullptr || pfnWndProc == nullptr) {
        return FALSE;
    }
    s.classes[std::string{pszClassName}] = pfnWndProc;
    return TRUE;
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient) {
    auto& s = services();
    if (s.switches.createWindow || pszClientClass == nullptr) {
        return NULLHANDLE;
    }
    const auto cls = s.classes.find(std::string_view{pszClientClass});
    if (cls == s.classes.end()) {
        return NULLHANDLE;
    }

    Window frame;
    frame.kind = WindowKind::Frame;
    frame.id = static_cast<std::uint16_t>(idResources);
    frame.text = textOrEmpty(pszTitle);
    frame.style = flStyle;
    frame.frameFlags = pflCreateFlags == nullptr ? 0 : *pflCreateFlags;
    frame.parent = hwndParent;
    attachFrameResources(frame, hmod, idResources);
    const HWND hwndFrame = s.windows.add(std::move(frame));

    Window client;
    client.kind = WindowKind::Client;
    client.id = kClientId;
    client.style = styleClient;
    client.parent = hwndFrame;
    client.proc = cls->second;
    client.cx = kShellClientWidth;
    client.cy = kShellClientHeight;
    const HWND hwndClient = s.windows.add(std::move(client));
    s.windows.find(hwndFrame)->frame.client = hwndClient;

    // A client that refuses WM_CREATE takes the whole window down with it.
    if (WinSendMsg(hwndClient, WM_CREATE, MPVOID, MPVOID) != nullptr) {
        destroyWindowTree(hwndFrame);
        return NULLHANDLE;
    }
    if (s.windows.find(hwndFrame) == nullptr) {
        return NULLHANDLE;
    }
    s.mainFrame = hwndFrame;
    if (phwndClient != nullptr) {
        *phwndClient = hwndClient;
    }
    if (const auto view = qpm::win::mainWindow()) {
        tell([&](qpm::win::FrontEnd& fe) { fe.mainWindowCreated(*view); });
    }
    tell([&](qpm::win::FrontEnd& fe) {
        fe.invalidate(hwndClient, RECTL{0, 0, kShellClientWidth, kShellClientHeight});
    });
    return hwndFrame;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Window* window = services().windows.find(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    window->text = textOrEmpty(pszText);
    // A new text puts an entry field's cursor at its end, with nothing selected.
    window->control.cursor = window->text.size();
    window->control.anchor = window->text.size();
    const std::string text = window->text;
    switch (window->kind) {
    case WindowKind::Frame:
    case WindowKind::Dialog:
        tell([&](qpm::win::FrontEnd& fe) { fe.windowTextChanged(hwnd, text); });
        break;
    case WindowKind::Control:
        controlChanged(*window);
        break;
    case WindowKind::Client:
        break;
    }
    return TRUE;
}

// An open dialog is only marked ended here: its modal loop takes it down, so that WinDlgBox
// still returns and the front end hears that it ended.
BOOL WinDestroyWindow(HWND hwnd) {
    auto& s = services();
    Window* window = s.windows.find(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (window->kind == WindowKind::Dialog && std::ranges::count(s.dialogStack, hwnd) != 0) {
        if (!window->dialog.ended) {
            markDialogEnded(*window, DID_ERROR);
        }
        return TRUE;
    }
    destroyWindowTree(hwnd);
    return TRUE;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    auto& windows = services().windows;
    const Window* parent = windows.find(hwndParent);
    if (parent == nullptr) {
        return NULLHANDLE;
    }
    if (parent->frame.client != NULLHANDLE) {
        const Window* client = windows.find(parent->frame.client);
        if (client != nullptr && client->id == id) {
            return client->hwnd;
        }
    }
    for (HWND hwnd : parent->dialog.controls) {
        const Window* control = windows.find(hwnd);
        if (control != nullptr && control->id == id) {
            return hwnd;
        }
    }
    return NULLHANDLE;
}
