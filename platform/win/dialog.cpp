// Modal dialogs: reading the template, building the dialog's windows from it, initialising,
// showing, the modal loop and dismissal.
//
// Reading a template is one step and creating its windows another, so each can be checked alone.
#include "qpm/pmwin.h"
#include "win/controls.h"
#include "win/messages.h"
#include "win/resource_lookup.h"
#include "win/services.h"
#include "win/views.h"
#include "win/windows.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace qpm::win::detail;

namespace {

// ---- The template, read -------------------------------------------------------------------

struct ControlPlan {
    std::uint16_t id = 0;
    std::string text;
    std::uint32_t style = 0;
    ControlState state;
};

struct DialogPlan {
    std::uint16_t id = 0;
    std::string title;
    qpm::res::Box box;
    std::uint32_t frameFlags = 0;
    std::vector<ControlPlan> controls; // template order
};

ControlPlan parseControl(const qpm::res::ControlTemplate& t) {
    ControlPlan plan;
    plan.id = t.id;
    plan.style = t.style;
    plan.state.kind = t.kind;
    plan.state.box = t.box;
    // A spin button shows its array, which the program sets; its template text shows nothing.
    if (t.kind != qpm::res::ControlKind::SpinButton) {
        plan.text = std::string{t.text};
    }
    if (t.kind == qpm::res::ControlKind::EntryField) {
        plan.state.textLimit = t.textLimit;
    }
    return plan;
}

DialogPlan parseDialogTemplate(const qpm::res::DialogTemplate& dialogTemplate) {
    DialogPlan plan;
    plan.id = dialogTemplate.id;
    plan.title = std::string{dialogTemplate.title};
    plan.box = dialogTemplate.box;
    plan.frameFlags = dialogTemplate.frameFlags;
    plan.controls.reserve(dialogTemplate.controls.size());
    for (const qpm::res::ControlTemplate& control : dialogTemplate.controls) {
        plan.controls.push_back(parseControl(control));
    }
    return plan;
}

// ---- The dialog's windows, built ----------------------------------------------------------

// Creates the dialog window and one control window per planned control, in template order.
HWND createDialog(const DialogPlan& plan, HWND parent, HWND owner, PFNWP proc) {
    auto& windows = services().windows;
    Window dialog;
    dialog.kind = WindowKind::Dialog;
    dialog.id = plan.id;
    dialog.text = plan.title;
    dialog.frameFlags = plan.frameFlags;
    dialog.parent = parent;
    dialog.owner = owner;
    dialog.proc = proc;
    dialog.dialog.templateId = plan.id;
    dialog.dialog.box = plan.box;
    const HWND hwndDialog = windows.add(std::move(dialog));

    std::vector<HWND> controls;
    controls.reserve(plan.controls.size());
    for (const ControlPlan& planned : plan.controls) {
        Window control;
        control.kind = WindowKind::Control;
        control.id = planned.id;
        control.text = planned.text;
        control.style = planned.style;
        control.parent = hwndDialog;
        control.owner = hwndDialog;
        control.control = planned.state;
        control.control.cursor = control.text.size();
        control.control.anchor = control.text.size();
        controls.push_back(windows.add(std::move(control)));
    }
    windows.find(hwndDialog)->dialog.controls = std::move(controls);
    return hwndDialog;
}

// ---- The modal dialog ---------------------------------------------------------------------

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
                markDialogEnded(*dialog, DID_ERROR);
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
            setDialogFocusSelecting(*dialog, first);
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
    markDialogEnded(*dialog, usResult);
    return TRUE;
}
