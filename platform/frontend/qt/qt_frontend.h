// The Qt 6 Widgets presentation of the window and dialog services.
#pragma once

#include "win/frontend.h"

#include <memory>
#include <string>

namespace qpm::qtfe {

// Creates the application object and the front end that owns it. Returns null and sets `error`
// to one line when no display can be opened.
std::unique_ptr<win::FrontEnd> makeFrontEnd(int& argc, char** argv, std::string& error);

} // namespace qpm::qtfe
