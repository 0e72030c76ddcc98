// Painting: a paint the front end asks for reaches the window procedure as WM_PAINT, and the
// presentation space it begins draws on the front end's surface.
#include "qpm/pmwin.h"
#include "win/services.h"

#include <algorithm>

using namespace qpm::win::detail;

namespace {

// Restores the paint that was current before, also when an error unwinds through WM_PAINT.
class CurrentPaint {
  public:
    explicit CurrentPaint(const PaintRequest& request) : saved_(services().paint) {
        services().paint = request;
    }
    CurrentPaint(const CurrentPaint&) = delete;
    CurrentPaint& operator=(const CurrentPaint&) = delete;
    ~CurrentPaint() { services().paint = saved_; }

  private:
    PaintRequest saved_;
};

// What the front end paints shows how large the window is at least.
void growToCover(Window& window, const RECTL& rect) {
    window.cx = std::max(window.cx, rect.xRight);
    window.cy = std::max(window.cy, rect.yTop);
}

} // namespace

namespace qpm::win::gestures {

void paint(HWND hwnd, Surface& surface, const RECTL& rect) {
    Window* window = services().windows.find(hwnd);
    if (window == nullptr) {
        return;
    }
    growToCover(*window, rect);
    const CurrentPaint current{PaintRequest{hwnd, &surface, rect}};
    WinSendMsg(hwnd, WM_PAINT, MPVOID, MPVOID);
}

} // namespace qpm::win::gestures

// Outside a paint of this window the space draws nowhere and the update area is the whole
// client area.
HPS WinBeginPaint(HWND hwnd, HPS /*hps*/, PRECTL prclPaint) {
    auto& s = services();
    const Window* window = s.windows.find(hwnd);
    if (window == nullptr) {
        return NULLHANDLE;
    }
    const bool painting = s.paint.hwnd == hwnd && s.paint.surface != nullptr;
    if (prclPaint != nullptr) {
        *prclPaint = painting ? s.paint.rect : RECTL{0, 0, window->cx, window->cy};
    }
    const HPS hps = s.nextPaintSpace++;
    s.paintSpaces[hps] = PaintSpace{hwnd, painting ? s.paint.surface : nullptr};
    return hps;
}

BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
    auto& spaces = services().paintSpaces;
    const auto it = spaces.find(hps);
    if (it == spaces.end() || prcl == nullptr) {
        return FALSE;
    }
    if (it->second.surface != nullptr) {
        it->second.surface->fillRect(*prcl, lColor);
    }
    return TRUE;
}

BOOL WinEndPaint(HPS hps) {
    return services().paintSpaces.erase(hps) != 0 ? TRUE : FALSE;
}
