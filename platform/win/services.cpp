#include "win/services.h"

namespace qpm::win {

namespace detail {

Services& services() {
    static Services instance;
    return instance;
}

} // namespace detail

void setFrontEnd(FrontEnd* frontEnd) {
    detail::services().frontEnd = frontEnd;
}

void setModuleResources(const res::Bundle* bundle) {
    detail::services().bundle = bundle;
}

void setFailureSwitches(const FailureSwitches& switches) {
    detail::services().switches = switches;
}

// Switches go back to a sound machine too, so that one test's failures never leak into the
// next; the front end and the module's resources belong to the launcher and stay.
void resetWindowServices() {
    detail::Services& s = detail::services();
    FrontEnd* const keptFrontEnd = s.frontEnd;
    const res::Bundle* const keptBundle = s.bundle;
    s = detail::Services{};
    s.frontEnd = keptFrontEnd;
    s.bundle = keptBundle;
}

} // namespace qpm::win
