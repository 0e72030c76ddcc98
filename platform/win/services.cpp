// The state of the window services, its links to the launcher's front end and resources, the
// anchor block and message queue of the program's one thread, and what the front end presents
// alone: message boxes and the alarm.
#include "win/services.h"

#include "qpm/pmwin.h"

#include <string_view>

namespace qpm::win {

namespace detail {

Services& services() {
    static Services instance;
    return instance;
}

void controlChanged(const Window& control) {
    const HWND dialog = control.parent;
    const std::uint16_t id = control.id;
    tell([&](FrontEnd& fe) { fe.controlChanged(dialog, id); });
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

using qpm::win::detail::frontEnd;
using qpm::win::detail::services;

// ---- The anchor block and the message queue -------------------------------------------------

namespace {

constexpr HAB kAnchor = 1;
constexpr HMQ kQueue = 1;

} // namespace

HAB WinInitialize(ULONG /*flOptions*/) {
    auto& s = services();
    if (s.switches.initialize) {
        return NULLHANDLE;
    }
    s.anchorActive = true;
    return kAnchor;
}

BOOL WinTerminate(HAB hab) {
    auto& s = services();
    if (hab != kAnchor || !s.anchorActive) {
        return FALSE;
    }
    s.anchorActive = false;
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG /*cmsg*/) {
    auto& s = services();
    if (s.switches.createMsgQueue || hab != kAnchor || !s.anchorActive) {
        return NULLHANDLE;
    }
    s.queueActive = true;
    return kQueue;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    auto& s = services();
    if (hmq != kQueue || !s.queueActive) {
        return FALSE;
    }
    s.queueActive = false;
    s.queue.clear();
    return TRUE;
}

// ---- Message boxes and the alarm: both are the front end's to present -----------------------

ULONG WinMessageBox(HWND /*hwndParent*/, HWND /*hwndOwner*/, PCSZ pszText, PCSZ pszCaption,
                    ULONG /*idWindow*/, ULONG flStyle) {
    qpm::win::FrontEnd* fe = frontEnd();
    if (fe == nullptr) {
        return MBID_OK;
    }
    const std::string_view text = pszText == nullptr ? std::string_view{} : pszText;
    const std::string_view caption = pszCaption == nullptr ? std::string_view{} : pszCaption;
    return fe->messageBox(caption, text, flStyle);
}

BOOL WinAlarm(HWND /*hwndDesktop*/, ULONG rgfType) {
    if (qpm::win::FrontEnd* fe = frontEnd()) {
        fe->alarm(rgfType);
    }
    return TRUE;
}
