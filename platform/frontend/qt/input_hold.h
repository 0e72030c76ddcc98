// What the window does while the program waits for a slow request. The program's thread is
// inside the request, so nothing may reach the dialog manager or the program's code: the pointer
// shows busy, the windows keep painting (from what they last showed, for the program's client
// area), and every gesture of the operator is held, to take effect afterwards in the order it
// was made, once the program waits for the operator again.
#pragma once

#include <QObject>

#include <deque>
#include <functional>

namespace qpm::qtfe {

class InputHold final : public QObject {
  public:
    InputHold() = default;
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // The request runs long: the busy pointer shows and input is held from now on.
    void begin();
    // Handles what the window system has sent meanwhile (paints, moves, resizes) and returns.
    void pump();
    // The request is done: the pointer is as before, and what was held runs, in order, at the
    // next turn of the event loop, which comes when the program waits again.
    void end();

    bool holding() const { return holding_; }
    // Keeps `action` until the hold ends; it runs after everything held before it.
    void later(std::function<void()> action);

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    void release();

    bool holding_ = false;
    std::deque<std::function<void()>> held_;
};

} // namespace qpm::qtfe
