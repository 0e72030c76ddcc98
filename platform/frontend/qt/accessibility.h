// What assistive technology (a screen reader, through Qt's bridge to AT-SPI) reads of a dialog:
// each control in the role its kind has on every desktop (radio buttons as radio buttons, whose
// marks the dialog manager keeps), named by its own text or by the static text that labels it,
// and each radio group as a grouping named by its heading.
#pragma once

#include <QWidget>

namespace qpm::qtfe {

// The box around one radio group's buttons, which holds them: it draws nothing and takes no
// input, and stands for the group in the accessibility tree.
class RadioGroupBox final : public QWidget {
  public:
    using QWidget::QWidget;
};

// Installs the interfaces of the controls that Qt's own would describe wrongly; once per run,
// before the first window shows.
void installAccessibility();

} // namespace qpm::qtfe
