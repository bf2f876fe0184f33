/*
 * Drives the headless window system through its window calls and checks two kinds of result: the
 * events it queues, and the state it records, such as bounds, presented pixels, shape and call
 * counts. Each test builds its own system, so nothing carries over between them. Events stay
 * queued until polled or waited for, so a test that compares an exact sequence drains the queue
 * between steps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "window/HeadlessEvents.h"

namespace {
using K = TWindowEventKind;
} // namespace

TEST(HeadlessWindowSystem, FixedScreenAndCaptionButtons) {
    THeadlessWindowSystem S;
    EXPECT_EQ(S.ScreenRect(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(S.WorkArea(), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(S.CaptionButtonHeight(), 18);
}

TEST(HeadlessWindowSystem, MaximizeRestoreAndMinimizeActLikeAWindowManager) {
    THeadlessWindowSystem S;
    auto W = S.CreateWindow("t", Bounds(100, 50, 300, 200), false);
    auto& H = HeadlessWindow(W.get());
    EXPECT_FALSE(H.Visible());

    W->Maximize();
    std::vector<TWindowEvent> Events;
    // The state change is queued first, then the size, then the position: the window goes from
    // 300x200 at (100, 50) to the 1920x1040 work area at (0, 0).
    EXPECT_EQ(Drain(S, &Events), (std::vector<K>{K::Maximized, K::Resized, K::Moved}));
    EXPECT_EQ(Events[1].Width, 1920);
    EXPECT_EQ(Events[1].Height, 1040);
    EXPECT_EQ(Events[2].X, 0);
    EXPECT_EQ(Events[0].WindowId, W->Id());
    EXPECT_EQ(W->Bounds(), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(H.State(), THeadlessWindowState::Maximized);

    // Minimized while maximized, a restore brings the maximized window back.
    W->Minimize();
    W->Restore();
    // No Resized or Moved here, as the window returns to the maximized bounds it already had. The
    // bounds from before Maximize come back only with the next Restore.
    EXPECT_EQ(Drain(S), (std::vector<K>{K::Minimized, K::Restored, K::Maximized}));
    EXPECT_EQ(H.State(), THeadlessWindowState::Maximized);

    W->Restore();
    EXPECT_EQ(Drain(S), (std::vector<K>{K::Restored, K::Resized, K::Moved}));
    EXPECT_EQ(W->Bounds(), Bounds(100, 50, 300, 200));
    EXPECT_EQ(S.Count("Maximize"), 1);
    EXPECT_EQ(S.Count("Restore"), 2);
    EXPECT_EQ(S.Count("Minimize"), 1);
}

TEST(HeadlessWindowSystem, SizeLimitsHoldAgainstRequestsAndMaximize) {
    THeadlessWindowSystem S;
    auto W = S.CreateWindow("t", Bounds(0, 0, 300, 200), true);
    // Minimum 100x80, maximum height 700; the 0 leaves the width without a maximum. A request for
    // 50x5000 therefore becomes 100x700, and maximizing gives 1920x700 rather than 1920x1040.
    W->SetSizeLimits({100, 80, 0, 700});
    W->SetBounds(Bounds(10, 20, 50, 5000));
    EXPECT_EQ(W->Bounds(), Bounds(10, 20, 100, 700));
    W->Maximize();
    EXPECT_EQ(W->Bounds(), Bounds(0, 0, 1920, 700));
    // Asking for the size it has queues no resize.
    Drain(S);
    W->SetBounds(W->Bounds());
    EXPECT_EQ(S.Pending(), 0u);
}

TEST(HeadlessWindowSystem, KeepsWhatWasPresentedInsideTheWindow) {
    THeadlessWindowSystem S;
    auto W = S.CreateWindow("t", Bounds(0, 0, 4, 3), false);
    auto& H = HeadlessWindow(W.get());
    std::vector<uint32_t> Buffer(5 * 4); // larger than the window, pitch 5
    // No pixel is 0, so a 0 read back means nothing was presented there. With pitch 5, window
    // pixel (2, 1) is entry 7, which holds 0x080808.
    for (size_t I = 0; I < Buffer.size(); ++I) Buffer[I] = 0x010101u * static_cast<uint32_t>(I + 1);
    W->Present({Buffer.data(), 5, 4, 5}, {Rect(1, 1, 3, 2), Rect(2, 0, 9, 9)});
    ASSERT_EQ(H.Presents().size(), 1u);
    // The second rectangle is recorded clipped to the 4x3 window.
    EXPECT_EQ(H.Presents()[0], (std::vector<TRect>{Rect(1, 1, 3, 2), Rect(2, 0, 4, 3)}));
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < 4; ++X) {
            const bool In =
                PtInRect(Rect(1, 1, 3, 2), {X, Y}) || PtInRect(Rect(2, 0, 4, 3), {X, Y});
            EXPECT_EQ(H.PixelAt(X, Y), In ? Buffer[size_t(Y) * 5 + X] : 0u) << X << "," << Y;
        }
    // Column 4 has a pixel in the buffer but lies outside the window, so it reads as 0.
    EXPECT_EQ(H.PixelAt(4, 0), 0u);
}

TEST(HeadlessWindowSystem, ShapeFollowsPresentedKeyPixels) {
    THeadlessWindowSystem S;
    auto W = S.CreateWindow("t", Bounds(0, 0, 4, 1), true);
    auto& H = HeadlessWindow(W.get());
    std::vector<uint32_t> Buffer{0xFF0000, 0x00FF00, 0xFF0000, 0x0000FF};
    W->SetShape(true, 0xFF0000);
    W->Present({Buffer.data(), 4, 1, 4}, {Rect(0, 0, 4, 1)});
    EXPECT_FALSE(H.ShownAt(0, 0));
    EXPECT_TRUE(H.ShownAt(1, 0));
    EXPECT_FALSE(H.ShownAt(2, 0));
    // Taken as a baseline, since the next present changes pixel 1 from one non-key colour to
    // another and must leave the count alone.
    const int Applies = H.ShapeApplies();

    // The same key pixels again: nothing to apply.
    Buffer[1] = 0x123456;
    W->Present({Buffer.data(), 4, 1, 4}, {Rect(0, 0, 4, 1)});
    EXPECT_EQ(H.ShapeApplies(), Applies);

    W->SetShape(false, 0);
    EXPECT_TRUE(H.ShownAt(0, 0));
    EXPECT_EQ(S.Count("Unshape"), 1);
}

TEST(HeadlessWindowSystem, EmptyQueueEndsTheWaitWithQuitAfterTheIdleHandler) {
    THeadlessWindowSystem S;
    auto W = S.CreateWindow("t", Bounds(0, 0, 10, 10), false);
    int IdleCalls = 0;
    S.OnIdle = [&] {
        // Only the first call queues an event, so the first wait returns Exposed. The second finds
        // the queue still empty after the handler and returns Quit, which is the one drained wait
        // counted below.
        if (IdleCalls++ == 0) S.Push({K::Exposed, W->Id()});
    };
    TWindowEvent E;
    ASSERT_TRUE(S.WaitEvent(E, -1));
    EXPECT_EQ(E.Kind, K::Exposed);
    ASSERT_TRUE(S.WaitEvent(E, -1));
    EXPECT_EQ(E.Kind, K::Quit);
    EXPECT_EQ(S.DrainedWaits(), 1);
    EXPECT_FALSE(S.PollEvent(E));

    S.PostQuit();
    ASSERT_TRUE(S.PollEvent(E));
    EXPECT_EQ(E.Kind, K::Quit);
}

TEST(HeadlessWindowSystem, WindowsLeaveTheListAndMayOutliveTheSystem) {
    auto S = std::make_unique<THeadlessWindowSystem>();
    auto A = S->CreateWindow("a", Bounds(0, 0, 1, 1), false);
    auto B = S->CreateWindow("b", Bounds(0, 0, 1, 1), false);
    EXPECT_NE(A->Id(), B->Id());
    EXPECT_EQ(S->Window(B->Id()), B.get());
    A.reset();
    ASSERT_EQ(S->Windows().size(), 1u);
    // The system goes while B is still alive, so B's calls and its destructor run without it.
    S.reset();
    B->Maximize(); // the shared state is still there
    B.reset();
}

// A resize from an edge starts only from the handler of a left press still held, as on X: the
// window reads the presses as they are handed on.
TEST(HeadlessWindowSystem, AResizeStartsOnlyFromALeftPressStillHeld) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<K, int>> Before; // button events handed on before BeginResize
        bool Resizes;
    };
    const TCase Cases[] = {
        {"left press held", {{K::MouseDown, wbLeft}}, true},
        {"no press", {}, false},
        {"left press released", {{K::MouseDown, wbLeft}, {K::MouseUp, wbLeft}}, false},
        {"right press", {{K::MouseDown, wbRight}}, false},
        {"right press after the left", {{K::MouseDown, wbLeft}, {K::MouseDown, wbRight}}, false},
    };
    for (const TCase& C : Cases) {
        THeadlessWindowSystem S;
        auto W = S.CreateWindow("t", Bounds(100, 100, 300, 200), true);
        const auto Button = [&](K Kind, int B) {
            TWindowEvent E{Kind, W->Id()};
            E.Button = B;
            E.X = 299;
            E.Y = 199;
            S.Push(E);
        };
        for (const auto& [Kind, B] : C.Before) Button(Kind, B);
        // Push only queues the presses; draining hands them on, which is when the window learns
        // what is held. Without it, BeginResize would find no press even in the first case.
        Drain(S);
        W->BeginResize(TWindowEdge::BottomRight);
        TWindowEvent Move{K::MouseMove, W->Id()};
        Move.X = 319;
        Move.Y = 229;
        // The move reports the left button as down in every case, so the cases differ only in the
        // button events handed on before.
        Move.Buttons = ButtonBit(wbLeft);
        S.Push(Move);
        // The move goes 20 right and 30 down from the press at (299, 199), so 300x200 becomes
        // 320x230. The bounds are read without draining the move.
        EXPECT_EQ(W->Bounds(), C.Resizes ? Bounds(100, 100, 320, 230) : Bounds(100, 100, 300, 200))
            << C.Name;
        // The call is counted even when no resize starts.
        EXPECT_EQ(S.Count("BeginResize"), 1) << C.Name;
    }
}
