/*
 * Renders a dialog view as text: a header line with the dialog's id and focus, then an indented
 * line per control, whose fields depend on its kind. Control texts go through quoted(), so a text
 * with line breaks still takes one line.
 */
#include "frontend/script/dialog_listing.h"

#include "frontend/script/quoting.h"

namespace qpm::scriptfe {
namespace {

std::string flag(bool on) {
    return on ? "1" : "0";
}

// The id comes first, then the kind, the text and the state that kind has. A checked radio button
// 12 with the text On gives: 12 radio "On" checked=1.
std::string describeControl(const win::ControlView& control) {
    const std::string id = std::to_string(control.id);
    switch (control.kind) {
    case res::ControlKind::PushButton:
        return id + " button " + quoted(control.text);
    case res::ControlKind::RadioButton:
        return id + " radio " + quoted(control.text) + " checked=" + flag(control.checked);
    case res::ControlKind::EntryField:
        return id + " entry " + quoted(control.text) +
               " limit=" + std::to_string(control.textLimit) +
               " readonly=" + flag(control.readOnly);
    case res::ControlKind::SpinButton:
        return id + " spin " + quoted(control.text) + " index=" + std::to_string(control.spinIndex);
    case res::ControlKind::StaticText:
        return id + " text " + quoted(control.text);
    case res::ControlKind::Bar:
        return id + " bar";
    }
    // Reached for a kind that no case names; the control is then listed by its id alone.
    return id;
}

} // namespace

std::vector<std::string> listDialog(const win::DialogView& dialog) {
    std::vector<std::string> lines;
    lines.reserve(dialog.controls.size() + 1);
    lines.push_back("show " + std::to_string(dialog.id) +
                    " focus=" + std::to_string(dialog.focusId));
    for (const win::ControlView& control : dialog.controls) {
        lines.push_back("  " + describeControl(control));
    }
    return lines;
}

} // namespace qpm::scriptfe
