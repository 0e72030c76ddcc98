/*
 * Tests a fully read dialog template against three rules, each in its own pass over the controls
 * in template order. checkDialog runs the passes in a fixed order and stops at the first failure,
 * so a script gets one diagnostic at a time. The fault's line comes from the control itself,
 * because the cursor has already moved past the whole block.
 */
#include "rc/dialog_checks.h"

#include "qpm/pmwin.h"

namespace qvrc {

namespace {

using qpm::res::ControlKind;

// A run is a stretch of neighbouring radio buttons, and a control of another kind ends it. With
// radio 101 GROUP, radio 102, a text and radio 103, the last one needs its own GROUP.
bool checkRadioGroups(ParseContext& context, const Cursor& cursor, const DialogResource& dialog) {
    bool previousIsRadio = false;
    for (const ControlItem& control : dialog.controls) {
        bool isRadio = control.kind == ControlKind::RadioButton;
        if (isRadio && !previousIsRadio && (control.style & WS_GROUP) == 0) {
            return context.fail(cursor, control.sourceLine,
                                "radio button " + std::to_string(control.id) +
                                    " begins a radio group without a start: mark it GROUP");
        }
        previousIsRadio = isRadio;
    }
    return true;
}

// A dialog without a default button passes. The style bit is looked at on push buttons only.
bool checkDefaultButton(ParseContext& context, const Cursor& cursor, const DialogResource& dialog) {
    const ControlItem* first = nullptr;
    for (const ControlItem& control : dialog.controls) {
        if (control.kind != ControlKind::PushButton || (control.style & BS_DEFAULT) == 0) {
            continue;
        }
        if (first != nullptr) {
            return context.fail(cursor, control.sourceLine,
                                "push button " + std::to_string(control.id) +
                                    " is a second DEFAULT button (the first is " +
                                    std::to_string(first->id) + ")");
        }
        first = &control;
    }
    return true;
}

bool checkPlacement(ParseContext& context, const Cursor& cursor, const DialogResource& dialog) {
    for (const ControlItem& control : dialog.controls) {
        const qpm::res::Box& box = control.box;
        std::string name = "control " + std::to_string(control.id);
        // This has to be tested separately, since an empty box on the dialog's edge would pass the
        // test below.
        if (box.cx == 0 || box.cy == 0) {
            return context.fail(cursor, control.sourceLine, name + " has no size");
        }
        // Touching the edge is allowed: in a dialog 100 wide, x 90 with cx 10 fits and x 91 does
        // not.
        if (int{box.x} + box.cx > dialog.box.cx || int{box.y} + box.cy > dialog.box.cy) {
            return context.fail(cursor, control.sourceLine,
                                name + " reaches outside its dialog of " +
                                    std::to_string(dialog.box.cx) + "x" +
                                    std::to_string(dialog.box.cy));
        }
    }
    return true;
}

} // namespace

bool checkDialog(ParseContext& context, const Cursor& cursor, const DialogResource& dialog) {
    return checkRadioGroups(context, cursor, dialog) &&
           checkDefaultButton(context, cursor, dialog) && checkPlacement(context, cursor, dialog);
}

} // namespace qvrc
