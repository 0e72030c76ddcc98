// Static texts and filled bars: they show, and take no gesture.
#include "frontend/qt/control_kinds.h"
#include "frontend/qt/resource_text.h"
#include "qpm/pmwin.h"

#include <QFrame>
#include <QLabel>

namespace qpm::qtfe {

namespace {

class StaticText final : public QLabel, public ManagedControl {
  public:
    StaticText(const win::ControlView& view, QWidget* parent) : QLabel(parent) {
        // QLabel would otherwise guess the format and could render text that looks like markup as
        // rich text.
        setTextFormat(Qt::PlainText);
        const Qt::Alignment across = (view.style & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
        setAlignment(across | Qt::AlignVCenter);
    }

    QWidget& widget() override { return *this; }
    // Wrapping is decided from the label's current height, so its size must be set first: with a
    // 16-pixel font height, 32 pixels stays unwrapped and 33 wraps.
    void present(const win::ControlView& view) override {
        setText(fromResource(view.text));
        // A box taller than one line holds a paragraph.
        setWordWrap(height() > 2 * fontMetrics().height());
    }
};

class Bar final : public QFrame, public ManagedControl {
  public:
    explicit Bar(QWidget* parent) : QFrame(parent) {
        setFrameShape(QFrame::NoFrame);
        // The automatic fill paints with the palette's Window role, so that role is given the text
        // colour below.
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, colours.color(QPalette::WindowText));
        setPalette(colours);
    }

    QWidget& widget() override { return *this; }
    void present(const win::ControlView& /*view*/) override {}
};

} // namespace

// The returned pointer owns the label although it also has a Qt parent; it must go before that
// parent, which deletes the children it still has.
std::unique_ptr<ManagedControl> makeStaticText(const win::ControlView& view,
                                               GestureRelay& /*relay*/, QWidget* parent) {
    return std::make_unique<StaticText>(view, parent);
}

std::unique_ptr<ManagedControl> makeBar(const win::ControlView& /*view*/, GestureRelay& /*relay*/,
                                        QWidget* parent) {
    return std::make_unique<Bar>(parent);
}

} // namespace qpm::qtfe
