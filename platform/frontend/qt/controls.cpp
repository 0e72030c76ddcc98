/*
 * Turns a control view into a widget by finding its kind in a fixed table of makers. The new
 * widget is named after its id, barred from taking the focus by itself and given its first state
 * before the caller gets it. A kind without a row yields null, which the caller has to handle.
 */
#include "controls.h"

#include "control_kinds.h"

#include <array>

namespace qpm::qtfe {

namespace {

using Maker = std::unique_ptr<ManagedControl> (*)(const win::ControlView&, GestureRelay&, QWidget*);

struct KindMaker {
    res::ControlKind kind;
    Maker make;
};

constexpr std::array<KindMaker, 6> kMakers{{
    {res::ControlKind::PushButton, makePushButton},
    {res::ControlKind::RadioButton, makeRadioButton},
    {res::ControlKind::StaticText, makeStaticText},
    {res::ControlKind::Bar, makeBar},
    {res::ControlKind::EntryField, makeEntryField},
    {res::ControlKind::SpinButton, makeSpinButton},
}};

} // namespace

std::unique_ptr<ManagedControl> makeControl(const win::ControlView& view, GestureRelay& relay,
                                            QWidget* parent) {
    for (const KindMaker& maker : kMakers) {
        if (maker.kind == view.kind) {
            std::unique_ptr<ManagedControl> control = maker.make(view, relay, parent);
            QWidget& widget = control->widget();
            widget.setObjectName(QStringLiteral("control-%1").arg(view.id));
            // Where the focus is, is the manager's to say.
            widget.setFocusPolicy(Qt::NoFocus);
            // A compound widget's inner widgets have focus policies of their own; one left
            // focusable could take the focus on Tab or a click without the manager knowing.
            for (QWidget* part : widget.findChildren<QWidget*>()) {
                part->setFocusPolicy(Qt::NoFocus);
            }
            control->present(view);
            return control;
        }
    }
    return nullptr;
}

} // namespace qpm::qtfe
