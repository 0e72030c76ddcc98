#include "frontend/qt/accessibility.h"

#include "frontend/qt/controls.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>

namespace qpm::qtfe {

namespace {

// Qt's own interface takes a radio button whose group it does not keep (the dialog manager keeps
// it) for a check box; this one is a radio button, checked as the manager marks it, pressed as
// a click presses it.
class RadioButtonAccessible final : public QAccessibleWidget {
  public:
    explicit RadioButtonAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString named = widget()->accessibleName();
            return named.isEmpty() ? button()->text() : named;
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            button()->click();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        return action == pressAction() ? QStringList{QStringLiteral("Space")}
                                       : QAccessibleWidget::keyBindingsForAction(action);
    }

  private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// The read-only spin button: its value is the item it shows (as a number where every item is
// one, its index otherwise; spin_button.cpp keeps them in the properties "value", "minimum" and
// "maximum"), stepped by the increase and decrease actions as its arrows step it.
class SpinButtonAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit SpinButtonAccessible(QAbstractSpinBox* spin)
        : QAccessibleWidget(spin, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType kind) override {
        if (kind == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(kind);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return spin()->text();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = widget()->focusPolicy() != Qt::NoFocus;
        state.focused = widget()->hasFocus();
        return state;
    }

    QVariant currentValue() const override { return widget()->property("value"); }
    void setCurrentValue(const QVariant& /*value*/) override {} // only the arrows choose
    QVariant maximumValue() const override { return widget()->property("maximum"); }
    QVariant minimumValue() const override { return widget()->property("minimum"); }
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == increaseAction()) {
            spin()->stepBy(1);
        } else if (action == decreaseAction()) {
            spin()->stepBy(-1);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

  private:
    QAbstractSpinBox* spin() const { return static_cast<QAbstractSpinBox*>(widget()); }
};

QAccessibleInterface* controlInterface(const QString& /*className*/, QObject* object) {
    // Our classes have no meta-object of their own: they are told apart by their C++ types.
    if (auto* group = dynamic_cast<RadioGroupBox*>(object)) {
        return new QAccessibleWidget(group, QAccessible::Grouping);
    }
    auto* radio = dynamic_cast<QRadioButton*>(object);
    if (radio != nullptr && dynamic_cast<ManagedControl*>(object) != nullptr) {
        return new RadioButtonAccessible(radio);
    }
    auto* spin = dynamic_cast<QAbstractSpinBox*>(object);
    if (spin != nullptr && dynamic_cast<ManagedControl*>(object) != nullptr) {
        return new SpinButtonAccessible(spin);
    }
    return nullptr;
}

} // namespace

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
    (void)installed;
}

} // namespace qpm::qtfe
