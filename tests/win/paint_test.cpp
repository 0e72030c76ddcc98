// Paints reach the window procedure and draw on the front end's surface.
#include "win_fixture.h"

#include <gmock/gmock.h>

namespace wintest {
namespace {

using ::testing::ElementsAre;

// Filled by paintingProc and read by the tests, since a window procedure has no return path for a
// rectangle. It outlives each fixture, so a test must cause a paint before it reads this.
RECTL lastUpdate{};

MRESULT EXPENTRY paintingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        // WinBeginPaint stores the update rectangle in lastUpdate, and the fill then covers just
        // that, so the recorded fill shows which area was handed out.
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &lastUpdate);
        WinFillRect(hps, &lastUpdate, CLR_BLUE);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PaintTest : public WinTest {
  protected:
    PaintTest() {
        WinRegisterClass(1, "Painter", paintingProc, 0, 0);
        ULONG flags = FCF_TITLEBAR;
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Painter", nullptr, 0, NULLHANDLE, 1,
                           &client);
    }
    HWND client = NULLHANDLE;
};

TEST_F(PaintTest, APaintFillsTheUpdateRectangleOnTheSurface) {
    FakeSurface surface;
    qpm::win::gestures::paint(client, surface, RECTL{10, 20, 30, 40});
    // The record gives left, bottom, right and top in RECTL order, then the colour, with CLR_BLUE
    // as 1.
    EXPECT_THAT(surface.fills, ElementsAre("fill 10 20 30 40 1"));
    EXPECT_EQ(lastUpdate.xRight, 30);
}

TEST_F(PaintTest, OutsideAPaintNothingIsDrawnAndTheWholeClientIsUpdated) {
    FakeSurface surface;
    qpm::win::gestures::paint(client, surface, RECTL{0, 0, 800, 500});
    // Sending WM_PAINT directly runs paintingProc a second time with no surface in place, so its
    // fill adds no second record.
    WinSendMsg(client, WM_PAINT, MPVOID, MPVOID);
    EXPECT_THAT(surface.fills, ElementsAre("fill 0 0 800 500 1"));
    EXPECT_EQ(lastUpdate.xLeft, 0);
    EXPECT_EQ(lastUpdate.xRight, 800) << "the client is as large as it was painted";
    EXPECT_EQ(lastUpdate.yTop, 500);
}

TEST_F(PaintTest, SpacesEndOnceAndUnknownSpacesDrawNothing) {
    RECTL rect{0, 0, 1, 1};
    const HPS hps = WinBeginPaint(client, NULLHANDLE, &rect);
    EXPECT_NE(hps, NULLHANDLE);
    EXPECT_TRUE(WinFillRect(hps, &rect, CLR_BLUE));
    EXPECT_FALSE(WinFillRect(hps, nullptr, CLR_BLUE));
    EXPECT_TRUE(WinEndPaint(hps));
    // The first WinEndPaint retires the handle, so a second end and a later fill are both refused.
    EXPECT_FALSE(WinEndPaint(hps));
    EXPECT_FALSE(WinFillRect(hps, &rect, CLR_BLUE));
    EXPECT_EQ(WinBeginPaint(9999, NULLHANDLE, &rect), NULLHANDLE);
}

} // namespace
} // namespace wintest
