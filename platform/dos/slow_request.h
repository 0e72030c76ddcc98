// A device request the operator has to wait for. The control-program services tell an observer
// when a request (DosOpen, DosDevIOCtl, DosClose on a device) runs long, so that whoever shows
// the program can stay alive meanwhile; the launcher connects it to the front end, as it does
// the trace, so no front end knows these services.
#pragma once

#include <chrono>

namespace qpm::dos {

// A request still running after this long is slow.
inline constexpr std::chrono::milliseconds kSlowRequestAfter{100};
// How often the observer hears from a slow request while it runs on.
inline constexpr std::chrono::milliseconds kSlowRequestBeat{15};

// Every call comes on the thread that made the request, which waits for the request meanwhile;
// none may make a request or run the program's code.
class SlowRequestObserver {
  public:
    virtual ~SlowRequestObserver() = default;
    // The request has run for kSlowRequestAfter and is not done.
    virtual void slowRequestBegan() = 0;
    // Called about every kSlowRequestBeat while the request runs on: deal with what is pending
    // and return.
    virtual void slowRequestWaiting() = 0;
    // The request is done; its caller goes on once this returns.
    virtual void slowRequestEnded() = 0;
    // Whether the operator has ended the wait: asked before each request and at each beat. Once
    // it answers true, the request under way gives up its wait and answers 31, and every request
    // after it answers 31 at once without reaching its device, until it answers false again
    // (when the program next waits for the operator).
    virtual bool requestsCancelled() { return false; }
};

// Null runs every request on the caller's thread and tells no one, as without a display. Not
// owned; set it while no request runs.
void setSlowRequestObserver(SlowRequestObserver* observer);

} // namespace qpm::dos
