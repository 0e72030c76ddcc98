#include "frontend/qt/controls.h"

#include "frontend/qt/control_kinds.h"
#include "qpm/pmwin.h"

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

// As the dialog manager gives it: a tab stop by Tab or a click, an entry field by a click too, a
// radio button by the arrow keys of its group.
bool takesFocus(const win::ControlView& view) {
    return (view.style & WS_TABSTOP) != 0 || view.kind == res::ControlKind::EntryField ||
           view.kind == res::ControlKind::RadioButton;
}

} // namespace

std::unique_ptr<ManagedControl> makeControl(const win::ControlView& view, GestureRelay& relay,
                                            QWidget* parent) {
    for (const KindMaker& maker : kMakers) {
        if (maker.kind == view.kind) {
            std::unique_ptr<ManagedControl> control = maker.make(view, relay, parent);
            QWidget& widget = control->widget();
            widget.setObjectName(QStringLiteral("control-%1").arg(view.id));
            // Where the focus is, is the manager's to say: Qt moves it by no key or click of its
            // own (every key and click goes to the manager). A control that can take the focus
            // still says so, to assistive technology. Its own policy is set last: a part whose
            // focus proxy it is (the spin button's text) passes its policy on to it.
            for (QWidget* part : widget.findChildren<QWidget*>()) {
                part->setFocusPolicy(Qt::NoFocus);
            }
            widget.setFocusPolicy(takesFocus(view) ? Qt::TabFocus : Qt::NoFocus);
            control->present(view);
            return control;
        }
    }
    return nullptr;
}

} // namespace qpm::qtfe
