/*
 * Turns a parsed dialog plan into windows in the shared window table. The dialog is added first
 * because its handle becomes the parent and owner of each control. The control handles are
 * gathered in template order and stored in the dialog last.
 */
#include "win/dialog_build.h"

#include "win/services.h"

namespace qpm::win::detail {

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
        controls.push_back(windows.add(std::move(control)));
    }
    // The local dialog was moved into the table, so the stored one must be reached through its
    // handle.
    windows.find(hwndDialog)->dialog.controls = std::move(controls);
    return hwndDialog;
}

} // namespace qpm::win::detail
