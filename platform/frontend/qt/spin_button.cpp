// The read-only spin button: its arrows, the arrow keys and the wheel step the manager's index;
// the button then shows the item the manager chose.
#include "control_kinds.h"
#include "resource_text.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

#include <cstdlib>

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
