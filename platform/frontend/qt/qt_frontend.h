// The Qt 6 Widgets presentation of the window and dialog services.
#pragma once

#include "win/frontend.h"

#include <memory>
#include <string>

namespace qpm::qtfe {

// The Qt front end as the launcher holds it: the window services' front end, which also shows
// that the program waits for a slow request. The launcher connects the control-program
// services' observer to these; each is called on the program's thread while it waits.
class WindowedFrontEnd : public win::FrontEnd {
  public:
    // The request runs long: the busy pointer shows, the windows keep painting from what they
    // last showed, and the operator's gestures are held from now on.
    virtual void requestRunsLong() = 0;
    // Called over and over while it runs on: handles what the window system sent and returns.
    virtual void requestStillRuns() = 0;
    // The request is done: what was held takes effect, in order, once the program waits for the
    // operator again; the busy pointer stays until then, across the requests of one gesture.
    virtual void requestDone() = 0;
    // Whether the operator ended the wait (Esc, a window's close) since the program last waited
    // for it: the request under way gives up, and so does every one until the program waits.
    virtual bool requestCancelled() = 0;
};

// Creates the application object and the front end that owns it. Returns null and sets `error`
// to one line when no display can be opened.
std::unique_ptr<WindowedFrontEnd> makeFrontEnd(int& argc, char** argv, std::string& error);

} // namespace qpm::qtfe
