// Entry fields: the dialog manager holds the text, the cursor, the selection and the mode; the
// field only shows them. Every key, click, drag and double-click is passed on as a gesture, and
// the field then shows what the manager made of it (within the limit, never in a read-only
// field).
#include "frontend/qt/control_kinds.h"
#include "frontend/qt/key_map.h"
#include "frontend/qt/resource_text.h"
#include "qpm/pmwin.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>

#include <algorithm>
#include <string>

namespace qpm::qtfe {

namespace {

class EntryField final : public QLineEdit, public ManagedControl {
  public:
    EntryField(const win::ControlView& view, GestureRelay& relay, QWidget* parent)
        : QLineEdit(parent), relay_(relay), id_(view.id) {
        // Every way of changing the text other than the manager's would bypass it.
        setContextMenuPolicy(Qt::NoContextMenu);
        setAcceptDrops(false);
        setDragEnabled(false);
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    QWidget& widget() override { return *this; }

    void present(const win::ControlView& view) override {
        shown_ = view;
        setFrame((view.style & ES_MARGIN) != 0);
        setReadOnly(view.readOnly);
        // The desktop's look of a field that cannot be changed: the window's own background.
        QPalette colours = parentWidget() != nullptr ? parentWidget()->palette() : palette();
        if (view.readOnly) {
            colours.setColor(QPalette::Base, colours.color(QPalette::Window));
        }
        setPalette(colours);
        setText(fromResource(view.text));
        showCursorAndSelection();
        offerSelection();
        update();
    }

    // Every key with a name or a character is the manager's: it edits the field or leaves the
    // key to the dialog (Tab, Enter, Esc ...).
    bool takeKey(const QKeyEvent& event) override {
        if (const std::optional<win::KeyPress> named = keyPressOf(event)) {
            relay_.key(*named);
            return true;
        }
        if (const std::optional<win::KeyPress> typed = characterPressOf(event)) {
            relay_.key(*typed);
            return true;
        }
        // A character with no single byte is not taken, as a refused character is not.
        return !event.text().isEmpty();
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton) {
            pastePrimarySelection(*event);
            return;
        }
        if (event->button() != Qt::LeftButton) {
            return;
        }
        const std::size_t at = positionAt(*event);
        const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
        dragFrom_ = extend ? shown_.anchor : at;
        relay_.selectText(id_, dragFrom_, at);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if ((event->buttons() & Qt::LeftButton) != 0) {
            relay_.selectText(id_, dragFrom_, positionAt(*event));
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            relay_.selectText(id_, 0, shown_.text.size());
        }
    }
    void mouseReleaseEvent(QMouseEvent* /*event*/) override {}

    // Qt drops the selection of a field that loses the focus; the manager keeps it, so it shows
    // again when the focus comes back.
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        showCursorAndSelection();
    }

    void initStyleOption(QStyleOptionFrame* option) const override {
        QLineEdit::initStyleOption(option);
        markFocus(option->state);
    }

    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        drawFocusRectangle();
        drawOverwriteBlock();
    }

  private:
    // A field without a frame, or one that shows no cursor, would show its focus nowhere: it
    // gets the style's focus rectangle.
    void drawFocusRectangle() {
        if (!focusShown() || (hasFrame() && !isReadOnly())) {
            return;
        }
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        option.backgroundColor = palette().color(QPalette::Base);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

    // In overwrite mode the character the next one replaces is shown as a block.
    void drawOverwriteBlock() {
        if (!shown_.overwrite || !focusShown() || isReadOnly() || hasSelectedText() ||
            shown_.cursor >= shown_.text.size()) {
            return;
        }
        const QRect bar = cursorRect();
        const int width = fontMetrics().horizontalAdvance(text().at(cursorPosition()));
        QPainter painter(this);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(bar.center().x(), bar.top(), width, bar.height()), Qt::white);
    }

    std::size_t positionAt(const QMouseEvent& event) {
        return static_cast<std::size_t>(std::max(0, cursorPositionAt(event.position().toPoint())));
    }

    // As on every X11 desktop: what is selected in the field with the focus is the primary
    // selection, and a middle click pastes the primary selection where it points.
    void offerSelection() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection() || !focusShown() || shown_.anchor == shown_.cursor) {
            return;
        }
        const std::size_t from = std::min(shown_.anchor, shown_.cursor);
        const std::size_t to = std::max(shown_.anchor, shown_.cursor);
        clipboard->setText(fromResource(shown_.text.substr(from, to - from)),
                           QClipboard::Selection);
    }

    void pastePrimarySelection(const QMouseEvent& event) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection()) {
            return;
        }
        // Single bytes only, as from the clipboard; the manager drops what is not printable.
        std::string text;
        for (const QChar ch : clipboard->text(QClipboard::Selection)) {
            if (ch.unicode() < 0x80) {
                text.push_back(static_cast<char>(ch.unicode()));
            }
        }
        relay_.insertText(id_, positionAt(event), std::move(text));
    }

    void showCursorAndSelection() {
        const int cursor = static_cast<int>(shown_.cursor);
        const int anchor = static_cast<int>(shown_.anchor);
        if (anchor == cursor) {
            setCursorPosition(cursor);
        } else {
            setSelection(anchor, cursor - anchor); // the cursor ends at the far end
        }
    }

    GestureRelay& relay_;
    std::uint16_t id_;
    win::ControlView shown_; // what the manager last said
    std::size_t dragFrom_ = 0;
};

} // namespace

std::unique_ptr<ManagedControl> makeEntryField(const win::ControlView& view, GestureRelay& relay,
                                               QWidget* parent) {
    return std::make_unique<EntryField>(view, relay, parent);
}

} // namespace qpm::qtfe
