// The read-only spin button: its arrows, the arrow keys and the wheel step the manager's index;
// the button then shows the item the manager chose.
#include "frontend/qt/control_kinds.h"
#include "frontend/qt/resource_text.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QLineEdit>
#include <QStyleOptionSpinBox>
#include <QStylePainter>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace qpm::qtfe {

namespace {

class SpinButton final : public QAbstractSpinBox, public ManagedControl {
  public:
    SpinButton(const win::ControlView& view, GestureRelay& relay, QWidget* parent)
        : QAbstractSpinBox(parent), relay_(relay), id_(view.id) {
        // The text is never typed: only the arrows choose an item. (QAbstractSpinBox's own
        // read-only mode would switch off the arrows as well.)
        lineEdit()->setReadOnly(true);
        lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
        lineEdit()->setAcceptDrops(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        setWrapping(false);
        setAccelerated(false);
    }

    QWidget& widget() override { return *this; }

    void present(const win::ControlView& view) override {
        index_ = view.spinIndex;
        count_ = static_cast<std::int32_t>(view.spinItems.size());
        lineEdit()->setText(fromResource(view.text));
        lineEdit()->setCursorPosition(0);
        tellValue(view);
        update();
    }

    void stepBy(int steps) override {
        const win::SpinDirection direction =
            steps > 0 ? win::SpinDirection::kUp : win::SpinDirection::kDown;
        for (int i = 0; i < std::abs(steps); ++i) {
            relay_.spin(id_, direction);
        }
    }

    bool takeKey(const QKeyEvent& event) override {
        if (event.modifiers() != Qt::NoModifier) {
            return false;
        }
        if (event.key() == Qt::Key_Up || event.key() == Qt::Key_Down) {
            stepBy(event.key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        return false;
    }

    bool clickOnPress() const override { return true; }

  protected:
    // What assistive technology reads as the button's value (Qt's interface for a spin box reads
    // these properties): the number shown where every item is a number, its index otherwise.
    void tellValue(const win::ControlView& view) {
        std::vector<double> numbers;
        for (const std::string& item : view.spinItems) {
            bool ok = false;
            const double number = QString::fromStdString(item).toDouble(&ok);
            if (!ok) {
                numbers.clear();
                break;
            }
            numbers.push_back(number);
        }
        const bool numeric = !numbers.empty() && numbers.size() == view.spinItems.size();
        const auto at = static_cast<std::size_t>(std::max(0, view.spinIndex));
        const QVariant value =
            numeric && at < numbers.size() ? QVariant(numbers[at]) : QVariant(view.spinIndex);
        setProperty("minimum", numeric ? QVariant(numbers.front()) : QVariant(0));
        setProperty("maximum",
                    numeric ? QVariant(numbers.back()) : QVariant(std::max(0, count_ - 1)));
        if (property("value") != value) {
            setProperty("value", value);
            QAccessibleValueChangeEvent changed(this, value);
            QAccessible::updateAccessibility(&changed);
        }
    }

    void initStyleOption(QStyleOptionSpinBox* option) const override {
        QAbstractSpinBox::initStyleOption(option);
        markFocus(option->state);
    }

    // At a template's height the style draws its spin arrows tiny; the frame is drawn without
    // them and each arrow then as the style's own full-size arrow, filling its button's part
    // of the control's box (where the spin box takes its clicks).
    void paintEvent(QPaintEvent* /*event*/) override {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        QStylePainter painter(this);
        QStyleOptionSpinBox frame = option;
        frame.buttonSymbols = QAbstractSpinBox::NoButtons;
        frame.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
        painter.drawComplexControl(QStyle::CC_SpinBox, frame);
        // A rule between the text and the arrows, as the style draws one.
        const QRect up =
            style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(up.left() - 1, up.top() + 1, up.left() - 1, height() - 2);
        drawArrow(painter, option, QStyle::SC_SpinBoxUp);
        drawArrow(painter, option, QStyle::SC_SpinBoxDown);
    }

    // The arrows show where the manager's index can still move; it never wraps.
    StepEnabled stepEnabled() const override {
        StepEnabled enabled = StepNone;
        if (index_ + 1 < count_) {
            enabled |= StepUpEnabled;
        }
        if (index_ > 0) {
            enabled |= StepDownEnabled;
        }
        return enabled;
    }

  private:
    void drawArrow(QStylePainter& painter, const QStyleOptionSpinBox& spin,
                   QStyle::SubControl part) const {
        const bool up = part == QStyle::SC_SpinBoxUp;
        QStyleOption arrow;
        arrow.initFrom(this);
        // The style's button may reach over the frame's line; the arrow stays inside it.
        arrow.rect = style()->subControlRect(QStyle::CC_SpinBox, &spin, part, this) &
                     rect().adjusted(1, 1, -1, -1);
        const bool canStep = (stepEnabled() & (up ? StepUpEnabled : StepDownEnabled)) != 0;
        if (!canStep || !isEnabled()) {
            arrow.state &= ~QStyle::State_Enabled;
            arrow.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        if (canStep && (spin.activeSubControls & part) && (spin.state & QStyle::State_Sunken)) {
            arrow.state |= QStyle::State_Sunken;
        }
        painter.drawPrimitive(up ? QStyle::PE_IndicatorSpinUp : QStyle::PE_IndicatorSpinDown,
                              arrow);
    }

    GestureRelay& relay_;
    std::uint16_t id_;
    std::int32_t index_ = 0;
    std::int32_t count_ = 0;
};

} // namespace

std::unique_ptr<ManagedControl> makeSpinButton(const win::ControlView& view, GestureRelay& relay,
                                               QWidget* parent) {
    return std::make_unique<SpinButton>(view, relay, parent);
}

} // namespace qpm::qtfe
