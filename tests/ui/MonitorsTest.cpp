// Two monitors side by side, the primary one on the left with a panel along its foot: which
// monitor holds a window, where a maximize without a window manager goes, what the screen object
// says of them, and where a centred form comes up.
#include "ui/HeadlessFixture.h"

#include "Korvel.h"
#include "ui/Application.h"

namespace {
// Edges are half-open, so Left ends where Right begins, at x 1920, with no gap or overlap. The
// panel takes the 40 rows from 1040 to 1080. Right is shorter, which leaves the rows from 1024
// down at x 1920 and beyond on no monitor.
const TRect Left = Rect(0, 0, 1920, 1080), LeftWork = Rect(0, 0, 1920, 1040);
const TRect Right = Rect(1920, 0, 3200, 1024), RightWork = Right;

class Monitors : public HeadlessTest {
protected:
    // The window system is replaced before System is taken, or the tests would hold a pointer to
    // the one that went away. The rectangles given to the constructor become monitor 0, the
    // primary; the added one becomes monitor 1.
    void SetUp() override {
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>(Left, LeftWork));
        System = &Headless();
        System->AddMonitor(Right, RightWork);
    }
};
} // namespace

TEST_F(Monitors, TheMonitorOfAWindowIsTheOneHoldingMostOfIt) {
    const std::vector<TMonitorInfo> Two = System->Monitors();
    ASSERT_EQ(Two.size(), 2u);
    // The share of the window decides, not its top-left corner. At left 1820 a window 400 wide has
    // 100 columns on Left and 300 on Right, so the answer is 1; at 1720 it has 200 on either side
    // and the lower index wins. A window that touches neither falls back to 0.
    struct TCase {
        const char* What;
        TRect Window;
        int Monitor;
    } Cases[] = {
        {"wholly on the primary", Bounds(100, 100, 400, 300), 0},
        {"wholly on the other", Bounds(2000, 100, 400, 300), 1},
        {"mostly on the other", Bounds(1820, 100, 400, 300), 1},
        {"mostly on the primary", Bounds(1620, 100, 400, 300), 0},
        {"half on each: the first", Bounds(1720, 100, 400, 300), 0},
        {"below the other, on none", Bounds(2000, 1100, 400, 300), 0},
        {"on the other, reaching below it", Bounds(2000, 900, 400, 300), 1},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(MonitorFor(Two, C.Window), C.Monitor) << C.What;
        EXPECT_EQ(MonitorWorkAreaFor(Two, C.Window), Two[static_cast<size_t>(C.Monitor)].WorkArea)
            << C.What;
    }
    // With no monitors there is nothing to fall back to: the index is -1, which must not be used
    // as a subscript, and the work area is empty.
    EXPECT_EQ(MonitorFor({}, Bounds(0, 0, 10, 10)), -1);
    EXPECT_TRUE(MonitorWorkAreaFor({}, Bounds(0, 0, 10, 10)).IsEmpty());
}

TEST_F(Monitors, AMaximizedFormFillsTheMonitorHoldingMostOfIt) {
    // The third form starts at x 1820, on the primary, yet fills the other monitor because 300 of
    // its 400 columns lie there. The target is the work area, so on the primary it stops at 1040,
    // above the panel.
    const struct {
        TRect Normal, Maximized;
    } Cases[] = {
        {Bounds(100, 100, 400, 300), LeftWork},
        {Bounds(2000, 100, 400, 300), RightWork},
        {Bounds(1820, 100, 400, 300), RightWork},
    };
    for (const auto& C : Cases) {
        TForm* F = NewForm(C.Normal.Width(), C.Normal.Height());
        F->SetBounds(C.Normal.Left, C.Normal.Top, C.Normal.Width(), C.Normal.Height());
        F->Show();
        F->SetWindowState(wsMaximized);
        Pump();
        EXPECT_EQ(F->BoundsRect(), C.Maximized) << C.Normal.Left;
        F->SetWindowState(wsNormal);
        Pump();
        // Restoring must give back the exact bounds from before, so maximizing may not overwrite
        // the remembered normal ones.
        EXPECT_EQ(F->BoundsRect(), C.Normal);
        F->Hide();
    }
}

TEST_F(Monitors, TheScreenListsTheMonitorsAndIsThePrimaryOne) {
    TScreen S(nullptr);
    // The screen's size is the primary's 1920 by 1080, not the 3200 columns that both monitors
    // span.
    EXPECT_EQ(S.Width(), Left.Width());
    EXPECT_EQ(S.Height(), Left.Height());
    ASSERT_EQ(S.MonitorCount(), 2);
    EXPECT_TRUE(S.Monitors(0).Primary());
    EXPECT_EQ(S.Monitors(0).WorkareaRect(), LeftWork);
    EXPECT_FALSE(S.Monitors(1).Primary());
    EXPECT_EQ(S.Monitors(1).BoundsRect(), Right);
    EXPECT_EQ(S.Monitors(1).MonitorNum(), 1);
    EXPECT_THROW(S.Monitors(2), EListError);
    EXPECT_THROW(S.Monitors(-1), EListError);
    EXPECT_EQ(S.MonitorFromRect(Bounds(2500, 500, 10, 10)).MonitorNum(), 1);
    // A rectangle beyond both monitors is answered with the primary, not with an error as a bad
    // index is.
    EXPECT_EQ(S.MonitorFromRect(Bounds(9000, 500, 10, 10)).MonitorNum(), 0);
}

TEST_F(Monitors, ACentredFormComesUpWhollyOnThePrimaryMonitor) {
    for (TPosition P : {poScreenCenter, poDesktopCenter}) {
        TForm* F = NewForm(800, 600);
        F->SetPosition(P);
        F->Show();
        // Both positions centre on the full primary monitor: (1920 - 800) / 2 = 560 and (1080 -
        // 600) / 2 = 240. Its work area would give a top of 220, and the whole desktop a left of
        // 1200, across the seam.
        EXPECT_EQ(F->BoundsRect(), Bounds(560, 240, 800, 600)) << P;
        EXPECT_EQ(IntersectRect(F->BoundsRect(), Left), F->BoundsRect());
        F->Hide();
    }
}

TEST_F(Monitors, AWindowThatGrowsIsKeptOnTheMonitorItWasOn) {
    const std::vector<TMonitorInfo> Two = System->Monitors();
    // Now is Was grown from the same corner, and Kept is Now moved but never shrunk. From 1500 a
    // width of 800 would reach 2300, so the left becomes 1920 - 800 = 1120; from 700 a height of
    // 600 would reach 1300, so the top becomes 1040 - 600 = 440. A window too large for the work
    // area is put at its top-left corner.
    const struct {
        const char* What;
        TRect Was, Now, Kept;
    } Cases[] = {
        {"inside its monitor: as it is", Bounds(100, 100, 400, 300), Bounds(100, 100, 800, 600),
         Bounds(100, 100, 800, 600)},
        {"across the seam: back on the primary", Bounds(1500, 100, 400, 300),
         Bounds(1500, 100, 800, 600), Bounds(1120, 100, 800, 600)},
        {"over the panel: above it", Bounds(100, 700, 400, 300), Bounds(100, 700, 800, 600),
         Bounds(100, 440, 800, 600)},
        {"past the other's right edge: back on it", Bounds(2700, 100, 400, 300),
         Bounds(2700, 100, 800, 600), Bounds(2400, 100, 800, 600)},
        {"larger than its monitor: the top-left corner on it", Bounds(2000, 100, 400, 300),
         Bounds(2000, 100, 1500, 1100), Bounds(1920, 0, 1500, 1100)},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(KeptOnMonitor(Two, C.Was, C.Now), C.Kept) << C.What;
        // One monitor is the whole screen: a window may hang off it as it always could.
        EXPECT_EQ(KeptOnMonitor({Two[0]}, C.Was, C.Now), C.Now) << C.What;
    }
}

TEST_F(Monitors, TheSkinsStableSizeKeepsTheWindowOnItsMonitor) {
    const struct {
        TRect Was, Now;
    } Cases[] = {
        {Bounds(1500, 100, 400, 300), Bounds(1120, 100, 800, 600)},
        {Bounds(2700, 300, 400, 300), Bounds(2400, 300, 800, 600)},
        {Bounds(100, 100, 400, 300), Bounds(100, 100, 800, 600)},
    };
    for (const auto& C : Cases) {
        TForm* F = NewForm(C.Was.Width(), C.Was.Height());
        auto* K = new TKorvel(F);
        K->SetAStableWidth(800);
        K->SetAStableHeight(600);
        F->SetBounds(C.Was.Left, C.Was.Top, C.Was.Width(), C.Was.Height());
        F->Show();
        Pump();
        K->StableSize();
        Pump();
        EXPECT_EQ(F->BoundsRect(), C.Now) << C.Was.Left;
        // The window behind the form must have moved as well, not just the form's own record of
        // its bounds.
        EXPECT_EQ(F->Handle()->Bounds(), C.Now) << C.Was.Left;
        F->Hide();
    }
}
