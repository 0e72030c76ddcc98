/*
 * Copies a dialog resource into a plan without creating any window. parseDialogTemplate takes the
 * dialog's own values and passes each control through parseControl, keeping template order, which
 * tab stops and radio groups later depend on.
 */
#include "win/dialog_template.h"

namespace qpm::win::detail {

namespace {

ControlPlan parseControl(const res::ControlTemplate& t) {
    ControlPlan plan;
    plan.id = t.id;
    plan.style = t.style;
    plan.state.kind = t.kind;
    plan.state.box = t.box;
    // A spin button shows its array, which the program sets; its template text shows nothing.
    if (t.kind != res::ControlKind::SpinButton) {
        plan.text = std::string{t.text};
    }
    // Other kinds keep the limit that a fresh ControlState starts with.
    if (t.kind == res::ControlKind::EntryField) {
        plan.state.textLimit = t.textLimit;
    }
    return plan;
}

} // namespace

DialogPlan parseDialogTemplate(const res::DialogTemplate& dialogTemplate) {
    DialogPlan plan;
    plan.id = dialogTemplate.id;
    plan.title = std::string{dialogTemplate.title};
    plan.box = dialogTemplate.box;
    plan.frameFlags = dialogTemplate.frameFlags;
    plan.controls.reserve(dialogTemplate.controls.size());
    for (const res::ControlTemplate& control : dialogTemplate.controls) {
        plan.controls.push_back(parseControl(control));
    }
    return plan;
}

} // namespace qpm::win::detail
