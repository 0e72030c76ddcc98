// Push buttons and radio buttons: a click is reported, never acted on here.
#include "frontend/qt/button_focus.h"
#include "frontend/qt/control_kinds.h"
#include "frontend/qt/resource_text.h"
#include "qpm/pmwin.h"

#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

namespace qpm::qtfe {

namespace {

class PushButton final : public QPushButton, public ManagedControl {
  public:
    // `relay` is held by reference in the click handler, so it must outlive the button. The view
    // is needed only during construction and in present().
    PushButton(const win::ControlView& view, GestureRelay& relay, QWidget* parent)
        : QPushButton(parent) {
        // Enter reaches the manager as a key; Qt must not press a default button itself.
        setAutoDefault(false);
        // The id is copied out because the handler runs long after the view passed here may be
        // gone.
        const std::uint16_t id = view.id;
        connect(this, &QPushButton::clicked, this, [&relay, id] { relay.click(id); });
    }

    QWidget& widget() override { return *this; }
    void present(const win::ControlView& view) override {
        setText(fromResource(view.text));
        templateDefault_ = (view.style & BS_DEFAULT) != 0;
        // The template's default flag may just have changed, so the mark is worked out again from
        // the focus state last reported.
        showEnterTarget(focusOnAPushButton_);
    }

    bool isPushButton() const override { return true; }
    void showEnterTarget(bool focusOnAPushButton) override {
        focusOnAPushButton_ = focusOnAPushButton;
        // While a push button has the focus, the default mark follows the focus; otherwise it
        // returns to the template's choice. With OK as BS_DEFAULT and the focus on Cancel, OK
        // loses the mark and Cancel takes it; once the focus moves to an entry field, OK has it
        // again.
        setDefault(focusOnAPushButton ? focusShown() : templateDefault_);
    }

  protected:
    void initStyleOption(QStyleOptionButton* option) const override {
        QPushButton::initStyleOption(option);
        markFocus(option->state);
    }

    void paintEvent(QPaintEvent* event) override {
        // The button is painted first so that the focus rectangle lies on top of it. The option is
        // then filled by the same initStyleOption, so both see one focus state.
        QPushButton::paintEvent(event);
        QStyleOptionButton button;
        initStyleOption(&button);
        QPainter painter(this);
        drawButtonFocus(*style(), button, painter, this);
    }

  private:
    // Kept apart from Qt's own default flag, which showEnterTarget overwrites as the focus moves.
    bool templateDefault_ = false;
    bool focusOnAPushButton_ = false;
};

class RadioButton final : public QRadioButton, public ManagedControl {
  public:
    RadioButton(const win::ControlView& view, GestureRelay& relay, QWidget* parent)
        : QRadioButton(parent) {
        // Groups are the manager's: Qt would otherwise uncheck the neighbours itself.
        setAutoExclusive(false);
        const std::uint16_t id = view.id;
        connect(this, &QRadioButton::clicked, this, [&relay, id] { relay.click(id); });
    }

    QWidget& widget() override { return *this; }
    void present(const win::ControlView& view) override {
        setText(fromResource(view.text));
        // setChecked emits toggled but not clicked, so showing the manager's mark is not reported
        // back to it as a click.
        setChecked(view.checked);
    }

  protected:
    // A click changes no mark: the manager checks an automatic button and says so.
    void nextCheckState() override {}
    void initStyleOption(QStyleOptionButton* option) const override {
        QRadioButton::initStyleOption(option);
        markFocus(option->state);
    }
};

} // namespace

std::unique_ptr<ManagedControl> makePushButton(const win::ControlView& view, GestureRelay& relay,
                                               QWidget* parent) {
    // The button comes back without text or default mark; makeControl calls present() once the
    // name and focus policies are set.
    return std::make_unique<PushButton>(view, relay, parent);
}

std::unique_ptr<ManagedControl> makeRadioButton(const win::ControlView& view, GestureRelay& relay,
                                                QWidget* parent) {
    return std::make_unique<RadioButton>(view, relay, parent);
}

} // namespace qpm::qtfe
