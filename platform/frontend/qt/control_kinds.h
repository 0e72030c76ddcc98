// One maker per control kind; controls.cpp puts them in its table.
#pragma once

#include "frontend/qt/controls.h"

namespace qpm::qtfe {

// The returned pointer owns the button, which is also a child of `parent`. Destroy the pointer
// first: a parent that goes earlier deletes its children itself.
std::unique_ptr<ManagedControl> makePushButton(const win::ControlView& view, GestureRelay& relay,
                                               QWidget* parent);
// The table in controls.cpp holds the makers as plain function pointers, so a change to this
// signature has to be made to all of them and to Maker.
std::unique_ptr<ManagedControl> makeRadioButton(const win::ControlView& view, GestureRelay& relay,
                                                QWidget* parent);
std::unique_ptr<ManagedControl> makeStaticText(const win::ControlView& view, GestureRelay& relay,
                                               QWidget* parent);
std::unique_ptr<ManagedControl> makeBar(const win::ControlView& view, GestureRelay& relay,
                                        QWidget* parent);
std::unique_ptr<ManagedControl> makeEntryField(const win::ControlView& view, GestureRelay& relay,
                                               QWidget* parent);
std::unique_ptr<ManagedControl> makeSpinButton(const win::ControlView& view, GestureRelay& relay,
                                               QWidget* parent);

} // namespace qpm::qtfe
