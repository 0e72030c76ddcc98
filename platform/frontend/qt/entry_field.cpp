// Entry fields: what the operator types is passed on one character at a time, and the field
// then shows the text the manager accepted (within its limit, never in a read-only field).
#include "control_kinds.h"
#include "qpm/pmwin.h"
#include "resource_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace qpm::qtfe {

namespace {

class EntryField final : public QLineEdit, public ManagedControl {
  public:
    EntryField(const win::ControlView& view, GestureRelay& relay, QWidget* parent)
        : QLineEdit(parent), relay_(relay), id_(view.id) {
        // Every way of changing the text other than keys would bypass the manager.
        setContextMenuPolicy(Qt::NoContextMenu);
        setAcceptDrops(false);
        setDragEnabled(false);
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    QWidget& widget() override { return *this; }

    void present(const win::ControlView& view) override {
        text_ = view.text;
        setFrame((view.style & ES_MARGIN) != 0);
        setReadOnly(view.readOnly);
        setText(fromResource(view.text));
        // A field that scrolls keeps its last characters in sight, one that does not its first.
        setCursorPosition((view.style & ES_AUTOSCROLL) != 0 ? static_cast<int>(text().size()) : 0);
    }

    bool takeKey(const QKeyEvent& event) override {
        if (event.matches(QKeySequence::Paste)) {
            type(QGuiApplication::clipboard()->text());
            return true;
        }
        if (event.key() == Qt::Key_Backspace && event.modifiers() == Qt::NoModifier) {
            eraseLast();
            return true;
        }
        const Qt::KeyboardModifiers commands =
            Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if ((event.modifiers() & commands) == 0 && isTyped(event.text())) {
            type(event.text());
            return true;
        }
        // Editing keys that only move the cursor or select would show a text other than the
        // manager's; they mean nothing here.
        return event.key() == Qt::Key_Delete && event.modifiers() == Qt::NoModifier;
    }

    bool clickOnPress() const override { return true; }
    bool acceptsMouse() const override { return false; }

  private:
    static bool isTyped(const QString& text) {
        if (text.isEmpty()) {
            return false;
        }
        for (const QChar ch : text) {
            if (!ch.isPrint()) {
                return false;
            }
        }
        return true;
    }

    // The fields hold one-byte characters; what has no single byte is dropped like any
    // character the field refuses.
    void type(const QString& text) {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) {
                relay_.typeChar(id_, static_cast<char>(ch.unicode()));
            }
        }
    }

    // The manager knows only emptying and appending, so erasing retypes what stays.
    void eraseLast() {
        if (text_.empty() || isReadOnly()) {
            return;
        }
        const std::string kept = text_.substr(0, text_.size() - 1);
        relay_.clearText(id_);
        for (const char ch : kept) {
            relay_.typeChar(id_, ch);
        }
    }

    GestureRelay& relay_;
    std::uint16_t id_;
    std::string text_;
};

} // namespace

std::unique_ptr<ManagedControl> makeEntryField(const win::ControlView& view, GestureRelay& relay,
                                               QWidget* parent) {
    return std::make_unique<EntryField>(view, relay, parent);
}

} // namespace qpm::qtfe
