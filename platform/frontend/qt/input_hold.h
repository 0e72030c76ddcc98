// What the window does while the program waits for a slow request. The program's thread is
// inside the request, so nothing may reach the dialog manager or the program's code: the pointer
// shows busy, the windows keep painting (from what they last showed, for the program's client
// area), and every gesture of the operator is held, to take effect afterwards in the order it
// was made, once the program waits for the operator again. Esc, or a request to close a window,
// is not held: it ends the wait (see cancelled()), and is consumed.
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
    // The request is done: what was held runs, in order, at the next turn of the event loop,
    // which comes when the program waits again. The busy pointer stays until then, across the
    // requests of one gesture.
    void end();
    // The program waits for the operator: the pointer is as before, and the wait the operator
    // ended, if any, is over.
    void settle();

    bool holding() const { return holding_; }
    // Whether the operator ended the wait (Esc, a close) since the program last waited for it.
    bool cancelled() const { return cancelled_; }
    // Keeps `action` until the hold ends; it runs after everything held before it.
    void later(std::function<void()> action);

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    void release();

    bool holding_ = false;
    bool busyShown_ = false;
    bool cancelled_ = false;
    std::deque<std::function<void()>> held_;
};

} // namespace qpm::qtfe
