// Modal dialogs: building, initialising, showing, the modal loop and dismissal.
#include "qpm/pmwin.h"
#include "win/dialog_build.h"
#include "win/dialog_template.h"
#include "win/focus.h"
#include "win/message_queue.h"
#include "win/resource_lookup.h"
#include "win/services.h"
#include "win/views.h"
#include "win/window_lifecycle.h"

#include <algorithm>
#include <optional>

using namespace qpm::win::detail;

namespace {

// Keeps the dialog stack and the handle table sound when an error unwinds through a dialog
// (a front end that stops the run, the process ending inside a dialog procedure).
class OpenDialog {
  public:
    explicit OpenDialog(HWND hwnd) : hwnd_(hwnd) { services().dialogStack.push_back(hwnd); }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
    ~OpenDialog() {
        if (hwnd_ != NULLHANDLE) {
            std::erase(services().dialogStack, hwnd_);
            destroyWindowTree(hwnd_, false);
        }
    }

    // Takes the dialog down in the ordinary way; answers its result.
    ULONG close() {
        const Window* dialog = services().windows.find(hwnd_);
        const ULONG result = dialog == nullptr ? DID_ERROR : dialog->dialog.result;
        const std::uint16_t templateId = dialog == nullptr ? 0 : dialog->dialog.templateId;
        std::erase(services().dialogStack, hwnd_);
        destroyWindowTree(hwnd_);
        const HWND hwnd = hwnd_;
        hwnd_ = NULLHANDLE;
        tell([&](qpm::win::FrontEnd& fe) { fe.dialogEnded(hwnd, templateId, result); });
        return result;
    }

  private:
    HWND hwnd_;
};

bool hasEnded(HWND hwnd) {
    const Window* dialog = services().windows.find(hwnd, WindowKind::Dialog);
    return dialog == nullptr || dialog->dialog.ended;
}

void endDialog(Window& dialog, ULONG result) {
    dialog.dialog.ended = true;
    dialog.dialog.result = result;
}

// The mark is checked before the loop starts and after every message or gesture.
// WM_QUIT ends every open dialog on its way to the main loop: it is put back for the loop
// below, and this dialog ends as one that could not finish.
void runModalLoop(HWND hwnd) {
    while (!hasEnded(hwnd)) {
        std::optional<QMSG> message = pollMessage();
        if (!message) {
            continue;
        }
        if (message->msg == WM_QUIT) {
            WinPostMsg(NULLHANDLE, WM_QUIT, message->mp1, message->mp2);
            if (Window* dialog = services().windows.find(hwnd)) {
                endDialog(*dialog, DID_ERROR);
            }
            return;
        }
        WinDispatchMsg(NULLHANDLE, &*message);
    }
}

void focusFirstTabStop(HWND hwnd) {
    if (Window* dialog = services().windows.find(hwnd)) {
        const HWND first = firstTabStop(*dialog);
        if (first != NULLHANDLE) {
            setDialogFocus(*dialog, first);
        }
    }
}

void showDialog(HWND hwnd) {
    if (const Window* dialog = services().windows.find(hwnd)) {
        const qpm::win::DialogView view = makeDialogView(*dialog);
        tell([&](qpm::win::FrontEnd& fe) { fe.dialogShown(view); });
    }
}

} // namespace

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
    const qpm::res::DialogTemplate* dialogTemplate = findDialogTemplate(hmod, idDlg);
    if (dialogTemplate == nullptr) {
        return DID_ERROR;
    }
    const DialogPlan plan = parseDialogTemplate(*dialogTemplate);
    const HWND hwnd = createDialog(plan, hwndParent, hwndOwner, pfnDlgProc);
    OpenDialog open{hwnd};

    const MRESULT focusTaken = WinSendMsg(hwnd, WM_INITDLG, MPVOID, MPFROMP(pCreateParams));
    if (!hasEnded(hwnd)) {
        if (focusTaken == nullptr) {
            focusFirstTabStop(hwnd);
        }
        showDialog(hwnd);
        runModalLoop(hwnd);
    }
    return open.close();
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    Window* dialog = services().windows.find(hwndDlg, WindowKind::Dialog);
    if (dialog == nullptr) {
        return FALSE;
    }
    endDialog(*dialog, usResult);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM /*mp2*/) {
    if (msg == WM_COMMAND) {
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
    }
    return nullptr;
}
