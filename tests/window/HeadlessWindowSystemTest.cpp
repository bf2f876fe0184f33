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
    W->SetSizeLimits(100, 80, 0, 700);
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
    for (size_t I = 0; I < Buffer.size(); ++I) Buffer[I] = 0x010101u * static_cast<uint32_t>(I + 1);
    W->Present({Buffer.data(), 5, 4, 5}, {Rect(1, 1, 3, 2), Rect(2, 0, 9, 9)});
    ASSERT_EQ(H.Presents().size(), 1u);
    EXPECT_EQ(H.Presents()[0], (std::vector<TRect>{Rect(1, 1, 3, 2), Rect(2, 0, 4, 3)}));
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < 4; ++X) {
            const bool In =
                PtInRect(Rect(1, 1, 3, 2), {X, Y}) || PtInRect(Rect(2, 0, 4, 3), {X, Y});
            EXPECT_EQ(H.PixelAt(X, Y), In ? Buffer[size_t(Y) * 5 + X] : 0u) << X << "," << Y;
        }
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
    S.reset();
    B->Maximize(); // the shared state is still there
    B.reset();
}
