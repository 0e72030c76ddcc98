// A modal dialog drawn from the manager's view of it. It stays open until the manager ends it.
#pragma once

#include "frontend/qt/controls.h"
#include "frontend/qt/gesture_relay.h"
#include "win/frontend.h"

#include <QDialog>

#include <memory>
#include <unordered_map>
#include <vector>

namespace qpm::qtfe {

class DialogWindow : public QDialog {
  public:
    DialogWindow(const win::DialogView& view, GestureRelay& relay, QWidget* owner);
    ~DialogWindow() override;

    HWND hwnd() const { return hwnd_; }
    std::uint16_t templateId() const { return templateId_; }

    // Shows `title`, the dialog at least as wide as the window manager needs to show it whole;
    // the controls keep their places of the template, centred in any extra width.
    void setTitle(const QString& title);
    // Draws one control again from the manager's view of it.
    void refresh(const win::ControlView& view);
    // Gives the keyboard focus to a control, or to no control for 0.
    void focusControl(std::uint16_t controlId);
    QWidget* control(std::uint16_t controlId) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing from the title bar is the operator's Esc: the dialog procedure decides.
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

  private:
    struct Entry {
        std::uint16_t id;
        std::unique_ptr<ManagedControl> control;
        QRect box;                // where the template puts it, in pixels
        QWidget* group = nullptr; // the box of its radio group, which holds it
    };
    struct Group {
        QWidget* box;
        QRect place; // around its buttons, in pixels of the template
    };

    void nameControls(const win::DialogView& view);
    void groupRadioButtons(const win::DialogView& view);

    ManagedControl* controlOf(QObject* part) const;
    std::uint16_t idOf(const ManagedControl* control) const;
    bool filterKey(ManagedControl* control, QEvent* event);
    bool filterMouse(ManagedControl* control, QEvent* event);

    GestureRelay& relay_;
    HWND hwnd_;
    std::uint16_t templateId_;
    QSize layoutSize_;            // the template's size in pixels
    std::vector<Entry> controls_; // template order
    std::vector<Group> groups_;
    std::unordered_map<QObject*, ManagedControl*> parts_; // each widget of each control
};

} // namespace qpm::qtfe
