// An operator who makes random but valid gestures: menu commands and keys in the main window,
// and in an open dialog clicks, typing, spin steps and keys on the controls it has. Before each
// gesture it lets a check run, so the state is compared after every action's effects.
#pragma once

#include "win/frontend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace soak {

class RandomOperator final : public qpm::win::FrontEnd {
  public:
    RandomOperator(std::uint32_t seed, int actions, std::function<void()> checkBeforeGesture);

    void mainWindowCreated(const qpm::win::MainWindowView& view) override;
    void windowTextChanged(HWND, std::string_view) override {}
    void dialogShown(const qpm::win::DialogView& view) override;
    void dialogEnded(HWND, std::uint16_t, ULONG) override {}
    void controlChanged(HWND, std::uint16_t) override {}
    void focusChanged(HWND, std::uint16_t) override {}
    void invalidate(HWND, const RECTL&) override {}
    ULONG messageBox(std::string_view title, std::string_view text, ULONG style) override;
    void alarm(ULONG) override {}
    void tone(ULONG, ULONG) override {}
    void waitForGesture() override;

    // The last actions, oldest first, for a message about a failure.
    std::string recentActions() const;
    // Gestures the window services refused although they were valid.
    std::vector<std::string> refusals;
    std::map<std::uint16_t, int> dialogsShown; // template id -> times shown
    int boxes = 0;
    int made = 0;

  private:
    std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
    void act(std::string what, qpm::win::GestureResult result);
    void mainWindowGesture();
    void dialogGesture(const qpm::win::DialogView& dialog);
    void typeInto(const qpm::win::ControlView& entry);
    void finish();

    std::mt19937 random_;
    int actions_;
    std::function<void()> check_;
    std::vector<std::uint16_t> menuItems_;
    std::uint16_t portSelection_ = 0;
    std::deque<std::string> recent_;
    int finishing_ = 0;
    bool closeRequested_ = false;
};

} // namespace soak
