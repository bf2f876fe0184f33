// Both window backends on a real display (Xvfb will do), each test run on each: the native one
// (x11) and SDL's (sdl); skipped without DISPLAY. The pointer and the keys are driven through
// XTest, as a person would move and type them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ui/Application.h"
#include "ui/Form.h"
#include "window/FakePointer.h"
#include "window/WindowSystem.h"
#include "window/XServerProbe.h"

namespace {
// Unit tests run with SDL_VIDEODRIVER=dummy; this one needs the display itself.
class TVideoDriverOverride {
public:
    TVideoDriverOverride() {
        if (const char* Old = std::getenv("SDL_VIDEODRIVER")) FOld = Old;
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~TVideoDriverOverride() {
        if (FOld)
            ::setenv("SDL_VIDEODRIVER", FOld->c_str(), 1);
        else
            ::unsetenv("SDL_VIDEODRIVER");
    }

private:
    std::optional<std::string> FOld;
};
} // namespace

namespace {
// The backend a test runs on, as KORVEL_BACKEND names it.
std::unique_ptr<IWindowSystem> StartBackend(const std::string& Name, std::string& Error) {
    if (Name == "x11") return CreateX11WindowSystem(&Error);
    // SDL's connection, opened again right after the previous test closed its own, now and then
    // fails here (about one suite run in ten, not seen under strace): it is tried again before
    // the test is given up.
    auto S = CreateSdlWindowSystem(&Error);
    for (int Try = 0; !S && Try < 3; ++Try) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        S = CreateSdlWindowSystem(&Error);
    }
    return S;
}
} // namespace

class OnDisplay : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const char* Display = std::getenv("DISPLAY");
        if (Display == nullptr || *Display == '\0') GTEST_SKIP() << "no DISPLAY";
        Driver = std::make_unique<TVideoDriverOverride>();
        std::string Error;
        auto S = StartBackend(GetParam(), Error);
        if (!S) GTEST_SKIP() << "the backend cannot reach the display: " << Error;
        SetWindowSystem(std::move(S));
    }
    bool Native() const { return GetParam() == "x11"; }
    void TearDown() override {
        SetWindowSystem(nullptr);
        Driver.reset();
    }

    // Handles events for up to three seconds until Done holds.
    template <class Pred> bool PumpUntil(Pred Done) {
        TWindowEvent E;
        for (int I = 0; I < 300 && !Done(); ++I) {
            while (WindowSystem().PollEvent(E)) Handle(E);
            if (Done()) break;
            if (WindowSystem().WaitEvent(E, 10)) Handle(E);
        }
        return Done();
    }
    void Handle(const TWindowEvent& E) {
        Seen.push_back(E);
        if (TCustomForm* F = TCustomForm::FindForm(E.WindowId)) {
            if (E.Kind == TWindowEventKind::Resized) F->WindowResized(E.Width, E.Height);
            if (E.Kind == TWindowEventKind::Moved) F->WindowMoved(E.X, E.Y);
            const TShiftState Shift = (E.Buttons & ButtonBit(wbLeft)) ? TShiftState(ssLeft) : 0;
            const auto Button = static_cast<TMouseButton>(E.Button);
            if (E.Kind == TWindowEventKind::MouseDown)
                F->DispatchMouseDown(Button, ssLeft, E.X, E.Y, false);
            if (E.Kind == TWindowEventKind::MouseUp) F->DispatchMouseUp(Button, 0, E.X, E.Y);
            if (E.Kind == TWindowEventKind::MouseMove) F->DispatchMouseMove(Shift, E.X, E.Y);
            F->Update();
            F->FlushPresent();
        }
    }
    // A borderless window of the backend's with the given title, shown, and its X window as the
    // probe finds it (0 when it does not). Meant for a test's first window.
    std::unique_ptr<INativeWindow> ShowWindow(const std::string& Title, const TRect& Area,
                                              TXServerProbe& X, unsigned long& Id) {
        std::unique_ptr<INativeWindow> W = WindowSystem().CreateWindow(Title, Area, true);
        if (!W) return W;
        W->Show();
        // Exposed once mapped: the window has been shown and has the keyboard where it takes it.
        PumpUntil([&] { return Saw(TWindowEventKind::Exposed) && (Id = X.Find(Title)) != 0; });
        return W;
    }
    bool Saw(TWindowEventKind K) const {
        for (const TWindowEvent& E : Seen)
            if (E.Kind == K) return true;
        return false;
    }

    std::unique_ptr<TVideoDriverOverride> Driver;
    std::vector<TWindowEvent> Seen;
};

TEST_P(OnDisplay, ScreenWorkAreaAndQuit) {
    IWindowSystem& S = WindowSystem();
    const TRect Screen = S.ScreenRect();
    const TRect Work = S.WorkArea();
    EXPECT_FALSE(Screen.IsEmpty());
    EXPECT_EQ(IntersectRect(Work, Screen), Work);
    EXPECT_EQ(S.CaptionButtonHeight(), 18);

    S.PostQuit();
    EXPECT_TRUE(PumpUntil([&] { return Saw(TWindowEventKind::Quit); }));
}

TEST_P(OnDisplay, TheWorkAreaIsReadAgainOnceTheEventQueueIsLookedAt) {
    // A paint may ask for the work area many times; the display server is asked once between
    // two looks at the event queue, which is where a change reaches the program.
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const auto Saved = X.RootCardinals("_NET_WORKAREA");
    IWindowSystem& S = WindowSystem();
    const TRect Screen = S.ScreenRect();
    const auto Announce = [&](int Inset) {
        X.SetRootCardinals("_NET_WORKAREA",
                           std::vector<long>{Inset, Inset, Screen.Width() - 2 * Inset,
                                             Screen.Height() - 2 * Inset});
        return Rect(Inset, Inset, Screen.Width() - Inset, Screen.Height() - Inset);
    };
    TWindowEvent E;
    const TRect First = Announce(40);
    while (S.PollEvent(E)) continue;
    EXPECT_EQ(S.WorkArea(), First);
    const TRect Second = Announce(70);
    EXPECT_EQ(S.WorkArea(), First) << "asked the server again without a look at the queue";
    S.PollEvent(E);
    EXPECT_EQ(S.WorkArea(), Second);
    const TRect Third = Announce(20);
    S.WaitEvent(E, 0);
    EXPECT_EQ(S.WorkArea(), Third);
    X.SetRootCardinals("_NET_WORKAREA", Saved);
}

TEST_P(OnDisplay, TheWindowManagerIsToldEachChangeOfTheSizeLimits) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const std::string Title = "korvel-limits-test-" + std::to_string(::getpid());
    TForm F(nullptr);
    F.SetCaption(Title);
    F.SetBounds(40, 30, 200, 150);
    F.Show();
    unsigned long W = 0;
    ASSERT_TRUE(PumpUntil([&] { return (W = X.Find(Title)) != 0; }));
    // Limits as the constraints give them (0: none), and what the window manager is told.
    struct TStep {
        int MinW, MinH, MaxW, MaxH;
        TSizeHints Told;
    };
    // SDL tells no limit as 16384, and a minimum of 1x1 as such once it was told another; the
    // native window tells 1x1 at least from the start, no most at all, and the X protocol's
    // largest size beside a most of one side.
    const int N = Native() ? 32767 : 16384, NoMost = Native() ? 0 : 16384;
    const TStep Steps[] = {
        {0, 0, 0, 0, Native() ? TSizeHints{1, 1, 0, 0} : TSizeHints{0, 0, 0, 0}},
        {100, 80, 0, 300, {100, 80, N, 300}},
        {100, 80, 0, 300, {100, 80, N, 300}},
        {0, 0, 0, 0, {1, 1, NoMost, NoMost}},
        {0, 0, 400, 0, {1, 1, 400, N}},
        {50, 0, 400, 0, {50, 1, 400, N}},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(std::to_string(S.MinW) + "," + std::to_string(S.MinH) + " to " +
                     std::to_string(S.MaxW) + "," + std::to_string(S.MaxH));
        F.Constraints()->SetMinWidth(S.MinW);
        F.Constraints()->SetMinHeight(S.MinH);
        F.Constraints()->SetMaxWidth(S.MaxW);
        F.Constraints()->SetMaxHeight(S.MaxH);
        EXPECT_TRUE(PumpUntil([&] { return X.SizeHints(W) == S.Told; }))
            << "told min " << X.SizeHints(W).MinWidth << "x" << X.SizeHints(W).MinHeight << ", max "
            << X.SizeHints(W).MaxWidth << "x" << X.SizeHints(W).MaxHeight;
    }
}

TEST_P(OnDisplay, AShapedBorderlessFormKeepsItsShapeThroughMaximizeAndRestore) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const std::string Title = "korvel-shape-test-" + std::to_string(::getpid());
    TForm F(nullptr);
    F.SetCaption(Title);
    F.SetBorderStyle(bsNone);
    F.SetColor(clRed);
    F.SetTransparentColorValue(clRed);
    F.SetTransparentColor(true);
    // At any size, all but a margin of 10 pixels in the key colour.
    F.OnPaint = [&F](TObject*) {
        F.Canvas()->Brush()->SetColor(clBlue);
        F.Canvas()->FillRect(Rect(10, 10, F.ClientWidth() - 10, F.ClientHeight() - 10));
    };
    F.SetBounds(40, 30, 160, 120);
    F.Show();
    ASSERT_NE(F.Handle(), nullptr);
    unsigned long W = 0;
    ASSERT_TRUE(PumpUntil([&] { return (W = X.Find(Title)) != 0; }));
    const auto Inner = [](int Width, int Height) { return Rect(10, 10, Width - 10, Height - 10); };
    ASSERT_TRUE(PumpUntil([&] {
        return F.ClientWidth() == 160 && F.ClientHeight() == 120 && X.Shape(W).Is(Inner(160, 120));
    })) << X.Shape(W).Describe();
    F.Handle()->SetCursor(TSystemCursor::SizeNWSE);

    const TRect Work = WindowSystem().WorkArea();
    F.SetWindowState(wsMaximized);
    ASSERT_TRUE(PumpUntil([&] {
        return F.ClientWidth() == Work.Width() && X.Shape(W).Is(Inner(Work.Width(), Work.Height()));
    })) << "client width "
        << F.ClientWidth() << ", work area " << Work.Width() << "; " << X.Shape(W).Describe();
    EXPECT_EQ(F.ClientHeight(), Work.Height());
    EXPECT_EQ(F.WindowState(), wsMaximized);

    F.SetWindowState(wsNormal);
    ASSERT_TRUE(PumpUntil([&] {
        return F.ClientWidth() == 160 && F.ClientHeight() == 120 && X.Shape(W).Is(Inner(160, 120));
    })) << "client size "
        << F.ClientWidth() << "x" << F.ClientHeight() << "; " << X.Shape(W).Describe();
    EXPECT_EQ(F.WindowState(), wsNormal);

    F.SetTransparentColor(false);
    ASSERT_TRUE(PumpUntil([&] { return !X.Shape(W).Shaped; })) << X.Shape(W).Describe();
    F.Hide();
}

TEST_P(OnDisplay, NormalFromMinimizedEndsNormalOnTheScreenAfterAMaximize) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const std::string Title = "korvel-normal-test-" + std::to_string(::getpid());
    TForm F(nullptr);
    F.SetCaption(Title);
    F.SetBorderStyle(bsNone);
    F.SetBounds(40, 30, 200, 150);
    F.Show();
    unsigned long W = 0;
    ASSERT_TRUE(PumpUntil([&] { return (W = X.Find(Title)) != 0; }));
    const TRect Work = WindowSystem().WorkArea();
    F.SetWindowState(wsMaximized);
    ASSERT_TRUE(PumpUntil([&] { return X.ScreenBounds(W) == Work; }));
    F.SetWindowState(wsMinimized);
    ASSERT_TRUE(PumpUntil([&] { return F.WindowState() == wsMinimized; }));
    F.SetWindowState(wsNormal);
    const auto Maximized = [&] {
        for (const std::string& S : X.NetWmState(W))
            if (S.find("MAXIMIZED") != std::string::npos) return true;
        return false;
    };
    // The form learns the new state from an event that may come after the screen shows it.
    EXPECT_TRUE(PumpUntil([&] {
        return X.ScreenBounds(W) == Bounds(40, 30, 200, 150) && !Maximized() &&
               F.BoundsRect() == Bounds(40, 30, 200, 150) && F.WindowState() == wsNormal;
    })) << "on the screen "
        << X.ScreenBounds(W).Width() << "x" << X.ScreenBounds(W).Height()
        << ", maximized: " << Maximized() << "; the form " << F.ClientWidth() << "x"
        << F.ClientHeight() << " in state " << F.WindowState();
    // The window maximizes again when asked.
    F.SetWindowState(wsMaximized);
    EXPECT_TRUE(PumpUntil([&] {
        return X.ScreenBounds(W) == Work && F.WindowState() == wsMaximized;
    })) << "on the screen "
        << X.ScreenBounds(W).Width() << "x" << X.ScreenBounds(W).Height()
        << ", maximized: " << Maximized() << "; the form in state " << F.WindowState();
}

// A window manager that ends leaves the window where it chose and its state property as it was.
// The window takes the state it really has, says so in the property, and from then on does
// itself what the manager did: a maximize fills the work area.
TEST_P(OnDisplay, AfterTheWindowManagerEndsTheStateIsWhatTheWindowReallyIs) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    // The root's property goes with the test, whatever its end.
    struct TLeftBehind {
        TXServerProbe& X;
        ~TLeftBehind() { X.SetRootCardinals("_NET_SUPPORTING_WM_CHECK", std::nullopt); }
    } LeftBehind{X};
    const unsigned long Manager = X.PoseAsWindowManager();
    ASSERT_TRUE(WindowSystem().HasWindowManager());
    const std::string Title = "korvel-wm-ends-test-" + std::to_string(::getpid());
    TForm F(nullptr);
    F.SetCaption(Title);
    F.SetBorderStyle(bsNone);
    F.SetBounds(40, 30, 200, 150);
    F.Show();
    unsigned long W = 0;
    ASSERT_TRUE(PumpUntil([&] { return (W = X.Find(Title)) != 0; }));
    const auto Maximized = [&] {
        const std::vector<std::string> States = X.NetWmState(W);
        return std::count(States.begin(), States.end(), "_NET_WM_STATE_MAXIMIZED_VERT") +
                   std::count(States.begin(), States.end(), "_NET_WM_STATE_MAXIMIZED_HORZ") ==
               2;
    };
    // Asked of a manager that does nothing, the maximize is the window's state all the same.
    F.SetWindowState(wsMaximized);
    EXPECT_EQ(F.WindowState(), wsMaximized);

    X.EndWindowManager(Manager);
    EXPECT_TRUE(PumpUntil([&] { return F.WindowState() == wsNormal; }));
    EXPECT_TRUE(Saw(TWindowEventKind::Restored));
    EXPECT_FALSE(WindowSystem().HasWindowManager());
    EXPECT_FALSE(Maximized());
    EXPECT_EQ(X.ScreenBounds(W), Bounds(40, 30, 200, 150));

    const TRect Work = WindowSystem().WorkArea();
    F.SetWindowState(wsMaximized);
    EXPECT_TRUE(PumpUntil([&] { return X.ScreenBounds(W) == Work && F.BoundsRect() == Work; }))
        << "on the screen " << X.ScreenBounds(W).Width() << "x" << X.ScreenBounds(W).Height();
    EXPECT_TRUE(Maximized());
    F.SetWindowState(wsNormal);
    EXPECT_TRUE(PumpUntil([&] { return X.ScreenBounds(W) == Bounds(40, 30, 200, 150); }));
    EXPECT_FALSE(Maximized());
    EXPECT_EQ(F.WindowState(), wsNormal);
}

// A window manager that starts after the window was made is followed as one there from the
// start: when it ends, the window learns of it and takes the state it really has.
TEST_P(OnDisplay, AWindowManagerThatStartsLaterIsFollowedToItsEnd) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    struct TLeftBehind {
        TXServerProbe& X;
        ~TLeftBehind() { X.SetRootCardinals("_NET_SUPPORTING_WM_CHECK", std::nullopt); }
    } LeftBehind{X};
    const std::string Title = "korvel-wm-starts-test-" + std::to_string(::getpid());
    TForm F(nullptr);
    F.SetCaption(Title);
    F.SetBorderStyle(bsNone);
    F.SetBounds(40, 30, 200, 150);
    F.Show();
    unsigned long W = 0;
    ASSERT_TRUE(PumpUntil([&] { return (W = X.Find(Title)) != 0; }));
    const unsigned long Manager = X.PoseAsWindowManager();
    PumpUntil([] { return false; }); // the root's news is handled
    // Asked of a manager that does nothing, the maximize is the window's state all the same, and
    // the window stays where it is: the manager makes the change.
    F.SetWindowState(wsMaximized);
    EXPECT_EQ(F.WindowState(), wsMaximized);
    PumpUntil([] { return false; });
    EXPECT_EQ(X.ScreenBounds(W), Bounds(40, 30, 200, 150));
    X.EndWindowManager(Manager);
    EXPECT_TRUE(PumpUntil([&] { return F.WindowState() == wsNormal; }))
        << "the end of the window manager went unseen";
    EXPECT_TRUE(Saw(TWindowEventKind::Restored));
}

// Without a window manager a minimized window is unmapped, as a manager would iconify it; mapped
// again by another program, it is back in the state it left, and the next change starts there.
TEST_P(OnDisplay, WithoutAWindowManagerAMinimizedWindowComesBackWhenMapped) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const std::string Title = "korvel-minimized-test-" + std::to_string(::getpid());
    TForm F(nullptr);
    F.SetCaption(Title);
    F.SetBorderStyle(bsNone);
    F.SetBounds(40, 30, 200, 150);
    F.Show();
    unsigned long W = 0;
    ASSERT_TRUE(PumpUntil([&] { return (W = X.Find(Title)) != 0 && X.Viewable(W); }));
    const TRect Work = WindowSystem().WorkArea();
    F.SetWindowState(wsMaximized);
    ASSERT_TRUE(PumpUntil([&] { return X.ScreenBounds(W) == Work; }));
    F.SetWindowState(wsMinimized);
    EXPECT_TRUE(PumpUntil([&] { return !X.Viewable(W); })) << "the window is still shown";
    EXPECT_EQ(F.WindowState(), wsMinimized);
    X.Map(W);
    EXPECT_TRUE(PumpUntil([&] { return F.WindowState() == wsMaximized; }))
        << "the form's state: " << F.WindowState();
    EXPECT_EQ(X.ScreenBounds(W), Work);
    F.SetWindowState(wsNormal);
    EXPECT_TRUE(PumpUntil([&] { return X.ScreenBounds(W) == Bounds(40, 30, 200, 150); }));
    // Minimized and brought back by the program itself.
    F.SetWindowState(wsMinimized);
    EXPECT_TRUE(PumpUntil([&] { return !X.Viewable(W); }));
    F.SetWindowState(wsNormal);
    EXPECT_TRUE(PumpUntil([&] { return X.Viewable(W); }));
    EXPECT_EQ(F.WindowState(), wsNormal);
}

// A press on a window that is unmapped before its release: the X server's grab of the pointer
// ends, and the window reports the press over without a release. The window's next press and
// release are reported as any.
TEST_P(OnDisplay, APressWhoseWindowIsUnmappedEndsWithoutARelease) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const std::string Title = "korvel-lost-press-test-" + std::to_string(::getpid());
    TForm F(nullptr);
    F.SetCaption(Title);
    F.SetBorderStyle(bsNone);
    F.SetBounds(100, 100, 300, 200);
    F.Show();
    unsigned long W = 0;
    ASSERT_TRUE(PumpUntil([&] { return (W = X.Find(Title)) != 0 && X.Viewable(W); }));
    const auto Count = [&](TWindowEventKind K) {
        return std::count_if(Seen.begin(), Seen.end(),
                             [K](const TWindowEvent& E) { return E.Kind == K; });
    };
    TFakePointer Hand;
    ASSERT_TRUE(Hand.Connected());
    Hand.MoveTo(200, 150);
    Hand.Press();
    ASSERT_TRUE(PumpUntil([&] { return Count(TWindowEventKind::MouseDown) == 1; }));
    X.Unmap(W);
    EXPECT_TRUE(PumpUntil([&] { return Count(TWindowEventKind::CaptureLost) == 1; }));
    X.Map(W);
    ASSERT_TRUE(PumpUntil([&] { return X.Viewable(W); }));
    Hand.Release();
    PumpUntil([] { return false; });
    EXPECT_EQ(Count(TWindowEventKind::MouseUp), 0) << "the lost press was released";
    Hand.MoveTo(210, 160);
    Hand.Press();
    Hand.Release();
    EXPECT_TRUE(PumpUntil([&] {
        return Count(TWindowEventKind::MouseDown) == 2 && Count(TWindowEventKind::MouseUp) == 1;
    })) << Count(TWindowEventKind::MouseDown)
        << " presses, " << Count(TWindowEventKind::MouseUp) << " releases";
    EXPECT_EQ(Count(TWindowEventKind::CaptureLost), 1);
}

// A poll finds what came of a size request made since the last one: SDL's report of the new
// size and the X server's expose of the resized window. Handled with the request, the new size
// is shown once.
TEST_P(OnDisplay, APollAfterASizeRequestFindsTheNewSizeAndTheExpose) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    std::unique_ptr<INativeWindow> W =
        WindowSystem().CreateWindow("korvel-poll-test", Bounds(60, 50, 120, 90), true);
    ASSERT_NE(W, nullptr);
    W->Show();
    ASSERT_TRUE(PumpUntil([&] { return Saw(TWindowEventKind::Exposed); }));
    TWindowEvent E;
    while (WindowSystem().WaitEvent(E, 100)) {
    } // whatever else the mapping brings
    // An event taken from the queue, as the one whose handler asks for the size.
    WindowSystem().PostQuit();
    ASSERT_TRUE(WindowSystem().PollEvent(E));
    ASSERT_EQ(E.Kind, TWindowEventKind::Quit);

    W->SetBounds(Bounds(60, 50, 160, 110));
    Seen.clear();
    while (WindowSystem().PollEvent(E)) Seen.push_back(E);
    bool Sized = false;
    for (const TWindowEvent& Got : Seen)
        Sized = Sized || (Got.Kind == TWindowEventKind::Resized && Got.Width == 160 &&
                          Got.Height == 110 && Got.WindowId == W->Id());
    EXPECT_TRUE(Sized);
    EXPECT_TRUE(Saw(TWindowEventKind::Exposed));
}

// The X server exposes what a growing shape adds just before the present's pixels arrive there;
// that expose asks for nothing and is not reported. An expose the pixels do not answer is.
TEST_P(OnDisplay, OnlyExposesThatAPresentDidNotAnswerAreReported) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    constexpr int Width = 100, Height = 80;
    constexpr uint32_t Key = 0xFF00FF, Blue = 0x0000FF;
    std::unique_ptr<INativeWindow> W =
        WindowSystem().CreateWindow("korvel-expose-test", Bounds(80, 60, Width, Height), true);
    ASSERT_NE(W, nullptr);
    W->SetShape(true, Key);
    W->Show();
    const auto ExposedHere = [&] {
        for (const TWindowEvent& E : Seen)
            if (E.Kind == TWindowEventKind::Exposed && E.WindowId == W->Id()) return true;
        return false;
    };
    const auto HandleUntilQuiet = [&] {
        TWindowEvent E;
        while (WindowSystem().WaitEvent(E, 200)) Seen.push_back(E);
    };
    ASSERT_TRUE(PumpUntil(ExposedHere));
    HandleUntilQuiet();

    // The key colour but for a block, then no key colour at all: the shape grows to the window.
    std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * Height, Key);
    for (int Y = 10; Y < 50; ++Y) std::fill_n(Pixels.begin() + Y * Width + 10, 40, Blue);
    const TPixelView View{Pixels.data(), Width, Height, Width};
    W->Present(View, {Rect(0, 0, Width, Height)});
    HandleUntilQuiet();
    std::fill(Pixels.begin(), Pixels.end(), Blue);
    Seen.clear();
    W->Present(View, {Rect(0, 0, Width, Height)});
    HandleUntilQuiet();
    EXPECT_FALSE(ExposedHere());

    // Another window of the program shown over this one and taken away again. A present that
    // covers none of what it uncovered leaves that expose to be reported.
    std::unique_ptr<INativeWindow> Over =
        WindowSystem().CreateWindow("korvel-expose-over", Bounds(100, 80, 30, 20), true);
    ASSERT_NE(Over, nullptr);
    Over->Show();
    HandleUntilQuiet();
    Seen.clear();
    Over->Hide();
    W->Bounds(); // a round trip: the expose has come in
    W->Present(View, {Rect(0, 0, 10, 10)});
    EXPECT_TRUE(PumpUntil(ExposedHere));
}

// Windows of another client shown over parts of this one and taken away: the exposes name those
// parts, each on its own (together they span almost all of the window), so that only they are
// shown again.
TEST_P(OnDisplay, AnExposeNamesTheAreasUncovered) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const std::string Title = "korvel-expose-area";
    constexpr int Width = 200, Height = 150;
    std::unique_ptr<INativeWindow> W =
        WindowSystem().CreateWindow(Title, Bounds(80, 60, Width, Height), true);
    ASSERT_NE(W, nullptr);
    W->Show();
    const std::vector<uint32_t> Blue(static_cast<size_t>(Width) * Height, 0x0000FF);
    W->Present({Blue.data(), Width, Height, Width}, {Rect(0, 0, Width, Height)});
    unsigned long Id = 0;
    ASSERT_TRUE(PumpUntil([&] { return (Id = X.Find(Title)) != 0; }));
    const TRect OnScreen = X.ScreenBounds(Id);
    ASSERT_EQ(OnScreen.Width(), Width);
    TWindowEvent E;
    while (WindowSystem().WaitEvent(E, 200)) continue;

    // The areas the exposes name, in order; an empty one stands for the whole window.
    const auto Exposed = [&] {
        std::vector<TRect> Areas;
        for (const TWindowEvent& S : Seen)
            if (S.Kind == TWindowEventKind::Exposed && S.WindowId == W->Id())
                Areas.push_back(S.Width > 0 && S.Height > 0 ? Bounds(S.X, S.Y, S.Width, S.Height)
                                                            : Rect(0, 0, Width, Height));
        std::sort(Areas.begin(), Areas.end(), [](const TRect& A, const TRect& B) {
            return std::tie(A.Top, A.Left) < std::tie(B.Top, B.Left);
        });
        return Areas;
    };
    const std::vector<TRect> Parts = {Bounds(30, 40, 50, 20), Bounds(190, 10, 10, 130),
                                      Bounds(5, 145, 180, 5)};
    Seen.clear();
    X.CoverBriefly({OffsetRect(Parts[0], OnScreen.Left, OnScreen.Top),
                    OffsetRect(Parts[1], OnScreen.Left, OnScreen.Top),
                    OffsetRect(Parts[2], OnScreen.Left, OnScreen.Top)});
    EXPECT_TRUE(PumpUntil([&] { return Exposed().size() >= Parts.size(); }));
    while (WindowSystem().WaitEvent(E, 200)) Seen.push_back(E);
    EXPECT_EQ(Exposed(), (std::vector<TRect>{Parts[1], Parts[0], Parts[2]}));
}

// Another window shown over a form and taken away again: the application shows the form there
// again, as the X server shows it.
TEST_P(OnDisplay, AFormUncoveredByAnotherWindowIsShownThereAgain) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    TApplication App(nullptr);
    const auto HandleUntil = [&](auto Done) {
        for (int I = 0; I < 300 && !Done(); ++I) {
            App.ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Done();
    };
    TForm F(nullptr);
    F.SetBorderStyle(bsNone);
    F.SetColor(clNavy);
    F.SetBounds(80, 60, 120, 90);
    F.Show();
    const unsigned long Navy = ColorToPixel(clNavy) & 0xFFFFFF, Red = 0xFF0000;
    const TRect Covered = Bounds(100, 80, 40, 30);
    ASSERT_TRUE(HandleUntil([&] {
        return F.Handle()->Bounds() == Bounds(80, 60, 120, 90) &&
               X.PixelsOtherThan(F.Handle()->Bounds(), Navy) == 0;
    }));

    std::unique_ptr<INativeWindow> Over =
        WindowSystem().CreateWindow("korvel-uncover-over", Covered, true);
    ASSERT_NE(Over, nullptr);
    Over->Show();
    std::vector<uint32_t> Pixels(static_cast<size_t>(Covered.Width()) * Covered.Height(), Red);
    ASSERT_TRUE(HandleUntil([&] {
        Over->Present({Pixels.data(), Covered.Width(), Covered.Height(), Covered.Width()},
                      {Rect(0, 0, Covered.Width(), Covered.Height())});
        return X.PixelsOtherThan(Covered, Red) == 0;
    }));
    Over->Hide();
    EXPECT_TRUE(HandleUntil([&] { return X.PixelsOtherThan(F.Handle()->Bounds(), Navy) == 0; }))
        << X.PixelsOtherThan(Covered, Navy) << " pixels where the other window was are not navy";
}

TEST_P(OnDisplay, WithoutAWindowManagerAMovedWindowFollowsThePointerAndKeepsItsPlace) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    TForm F(nullptr);
    F.SetBorderStyle(bsNone);
    F.SetBounds(100, 100, 300, 200);
    bool Pressed = false, Released = false;
    F.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        Pressed = true;
        F.BeginWindowMove();
    };
    F.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { Released = true; };
    F.Show();
    ASSERT_TRUE(PumpUntil([&] { return F.Handle()->Bounds() == Bounds(100, 100, 300, 200); }));

    TFakePointer Pointer;
    ASSERT_TRUE(Pointer.Connected());
    Pointer.MoveTo(150, 110);
    Pointer.Press();
    EXPECT_TRUE(PumpUntil([&] { return Pressed; }));
    // Every step of the pointer takes the window along, the last one included.
    for (int Step = 1; Step <= 5; ++Step) {
        Pointer.MoveTo(150 + 10 * Step, 110 + 5 * Step);
        const TRect Expected = Bounds(100 + 10 * Step, 100 + 5 * Step, 300, 200);
        EXPECT_TRUE(PumpUntil([&] { return F.Handle()->Bounds() == Expected; }))
            << "step " << Step << ": window at " << F.Handle()->Bounds().Left << ","
            << F.Handle()->Bounds().Top;
    }
    Pointer.Release();
    EXPECT_TRUE(PumpUntil([&] { return Released && F.Left() == 150 && F.Top() == 125; }))
        << "the form believes it is at " << F.Left() << "," << F.Top();
    EXPECT_EQ(F.Handle()->Bounds(), Bounds(150, 125, 300, 200));

    // Resized afterwards, it stays where it was moved to.
    F.SetWidth(250);
    EXPECT_TRUE(PumpUntil([&] { return F.Handle()->Bounds().Width() == 250; }));
    EXPECT_EQ(F.Handle()->Bounds(), Bounds(150, 125, 250, 200));
}

// Who the window is, for the window manager, the task bar and the window switcher: its title in
// UTF-8, kept current, the program's name as its class, its process, and the protocols it
// answers.
TEST_P(OnDisplay, AWindowSaysWhoItIsAndKeepsItsTitleCurrent) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const std::string Title = "korvel-identity-" + std::to_string(::getpid());
    unsigned long Id = 0;
    std::unique_ptr<INativeWindow> W = ShowWindow(Title, Bounds(40, 30, 120, 90), X, Id);
    ASSERT_NE(Id, 0u);
    EXPECT_EQ(X.Bytes(Id, "_NET_WM_NAME"), Title);
    const std::string Name = program_invocation_short_name;
    const std::string Class = X.Bytes(Id, "WM_CLASS").value_or("");
    // Two texts, each ended by a zero byte: the instance and the class.
    ASSERT_EQ(std::count(Class.begin(), Class.end(), '\0'), 2) << Class;
    EXPECT_EQ(Class.substr(0, Class.find('\0')), Name);
    const std::string Second = Class.substr(Class.find('\0') + 1);
    EXPECT_TRUE(strcasecmp(Second.c_str(), Name.c_str()) == 0) << Second;
    EXPECT_EQ(X.Cardinals(Id, "_NET_WM_PID"), std::vector<long>{::getpid()});
    const std::vector<std::string> Protocols = X.Atoms(Id, "WM_PROTOCOLS");
    for (const char* Needed : {"WM_DELETE_WINDOW", "_NET_WM_PING"})
        EXPECT_NE(std::find(Protocols.begin(), Protocols.end(), Needed), Protocols.end()) << Needed;

    const std::string Other = "Zmień skórkę " + std::to_string(::getpid());
    W->SetTitle(Other);
    EXPECT_TRUE(PumpUntil([&] { return X.Bytes(Id, "_NET_WM_NAME") == Other; }))
        << X.Bytes(Id, "_NET_WM_NAME").value_or("(none)");
}

// The window's icon for the task bar: every size given, each as its width, its height and its
// ARGB pixels; none given, no icon of the program's: the property is gone, or, under openbox,
// which writes its own default icon (48x48) into a window that has none, that one again.
TEST_P(OnDisplay, AWindowShowsEverySizeOfItsIconAndNoneWhenItHasNone) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    unsigned long Id = 0;
    std::unique_ptr<INativeWindow> W = ShowWindow("korvel-icon", Bounds(40, 30, 120, 90), X, Id);
    ASSERT_NE(Id, 0u);
    auto Shown = [&] {
        std::vector<long> Values = X.Cardinals(Id, "_NET_WM_ICON").value_or(std::vector<long>{});
        for (long& V : Values) V &= 0xFFFFFFFFL; // Xlib may widen a 32-bit item with its sign
        return Values;
    };
    const std::vector<long> Before = Shown();
    if (!WindowSystem().HasWindowManager()) {
        EXPECT_TRUE(Before.empty()) << Before.size();
    }
    const std::vector<TArgbImage> Icon{{1, 1, {0xFF102030}},
                                       {2, 3, {0, 0x80FFFFFF, 0xFF000001, 1, 2, 0xFFFFFFFF}}};
    W->SetIcon(Icon);
    std::vector<long> Want;
    for (const TArgbImage& I : Icon) {
        Want.insert(Want.end(), {I.Width, I.Height});
        Want.insert(Want.end(), I.Pixels.begin(), I.Pixels.end());
    }
    EXPECT_TRUE(PumpUntil([&] { return Shown() == Want; })) << Shown().size();
    W->SetIcon({});
    EXPECT_TRUE(PumpUntil([&] { return Shown() == Before; })) << Shown().size();
}

// The window manager's close is a request the program decides on, and its ping is answered.
TEST_P(OnDisplay, TheWindowManagersCloseRequestAndPingAreAnswered) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const std::string Title = "korvel-protocols-" + std::to_string(::getpid());
    unsigned long Id = 0;
    std::unique_ptr<INativeWindow> W = ShowWindow(Title, Bounds(40, 30, 120, 90), X, Id);
    ASSERT_NE(Id, 0u);
    X.AskToClose(Id);
    EXPECT_TRUE(PumpUntil([&] {
        return std::any_of(Seen.begin(), Seen.end(), [&](const TWindowEvent& E) {
            return E.Kind == TWindowEventKind::CloseRequest && E.WindowId == W->Id();
        });
    }));
    X.Ping(Id, 4242);
    EXPECT_TRUE(PumpUntil([&] { return X.PingAnswered(4242); }));
}

// Keys reach the window under the pointer as their symbols and the text they type; the wheel as
// notches at the pointer.
TEST_P(OnDisplay, KeysAndTheWheelReachTheWindow) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    unsigned long Id = 0;
    std::unique_ptr<INativeWindow> W = ShowWindow("korvel-keys", Bounds(100, 100, 200, 150), X, Id);
    ASSERT_NE(Id, 0u);
    TFakePointer Hand;
    ASSERT_TRUE(Hand.Connected());
    Hand.MoveTo(130, 140);
    struct TCase {
        unsigned long Sym;
        bool Shift;
        unsigned Key;
        std::string Text;
        unsigned Modifiers;
    };
    const TCase Cases[] = {
        {'a', false, 'a', "a", 0},
        {'a', true, 'a', "A", wmShift},
        {'7', false, '7', "7", 0},
        {0xFF0D /* Return */, false, 0xFF0D, "\r", 0},
        {0xFF1B /* Escape */, false, 0xFF1B, "\x1b", 0},
        {0xFF51 /* Left */, false, 0xFF51, "", 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Key);
        Seen.clear();
        Hand.Type(C.Sym, C.Shift);
        const auto Of = [&](TWindowEventKind Kind) -> const TWindowEvent* {
            for (const TWindowEvent& E : Seen)
                if (E.Kind == Kind && E.WindowId == W->Id() && E.Key == C.Key) return &E;
            return nullptr;
        };
        ASSERT_TRUE(PumpUntil([&] { return Of(TWindowEventKind::KeyUp) != nullptr; }));
        const TWindowEvent* Down = Of(TWindowEventKind::KeyDown);
        ASSERT_NE(Down, nullptr);
        EXPECT_EQ(Down->Text, C.Text);
        EXPECT_EQ(Down->Modifiers, C.Modifiers);
    }
    for (const bool Up : {true, false}) {
        Seen.clear();
        Hand.Scroll(Up);
        const auto Wheel = [&]() -> const TWindowEvent* {
            for (const TWindowEvent& E : Seen)
                if (E.Kind == TWindowEventKind::MouseWheel && E.WindowId == W->Id()) return &E;
            return nullptr;
        };
        ASSERT_TRUE(PumpUntil([&] { return Wheel() != nullptr; }));
        EXPECT_EQ(Wheel()->WheelDelta, Up ? 1 : -1);
        EXPECT_EQ(Wheel()->X, 30);
        EXPECT_EQ(Wheel()->Y, 40);
    }
}

// The pointer over a window shows the cursor the window was last given, one cursor for each shape.
TEST_P(OnDisplay, ThePointerShowsTheCursorAsked) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    unsigned long Id = 0;
    std::unique_ptr<INativeWindow> W =
        ShowWindow("korvel-cursor", Bounds(100, 100, 200, 150), X, Id);
    ASSERT_NE(Id, 0u);
    TFakePointer Hand;
    ASSERT_TRUE(Hand.Connected());
    Hand.MoveTo(150, 150);
    // Each cursor asked differs from the one before: the pointer shows it once its serial moves.
    unsigned long Before = X.CursorSerial();
    const auto Shown = [&](TSystemCursor Cursor) {
        W->SetCursor(Cursor);
        PumpUntil([&] { return X.CursorSerial() != Before; });
        return Before = X.CursorSerial();
    };
    W->SetCursor(TSystemCursor::SizeAll);
    PumpUntil([&] { return X.CursorSerial() != Before; });
    Before = X.CursorSerial();
    const TSystemCursor Shapes[] = {TSystemCursor::Arrow,    TSystemCursor::SizeNWSE,
                                    TSystemCursor::SizeNESW, TSystemCursor::SizeNS,
                                    TSystemCursor::SizeWE,   TSystemCursor::Hand};
    std::map<TSystemCursor, unsigned long> Serials;
    std::map<TSystemCursor, std::string> Images;
    for (TSystemCursor C : Shapes) {
        Serials[C] = Shown(C);
        Images[C] = X.CursorImage();
        ASSERT_FALSE(Images[C].empty());
        for (const auto& [Other, Image] : Images) {
            if (Other == C) continue;
            EXPECT_NE(Images[C], Image)
                << static_cast<int>(C) << " looks as " << static_cast<int>(Other);
        }
    }
    // A shape asked again is the same cursor.
    EXPECT_EQ(Shown(TSystemCursor::SizeNWSE), Serials[TSystemCursor::SizeNWSE]);
    EXPECT_EQ(Shown(TSystemCursor::SizeWE), Serials[TSystemCursor::SizeWE]);
    EXPECT_EQ(Shown(TSystemCursor::Arrow), Serials[TSystemCursor::Arrow]);
}

namespace {
// Starts a private X server, shows a window on it, kills the server and waits for events: the
// program must end by itself.
[[noreturn]] void RunWhileTheXServerGoes(const std::string& Backend) {
    alarm(20); // a hang ends in SIGALRM, which the test tells apart from an exit
    int Fds[2];
    if (::pipe(Fds) != 0) ::_exit(90);
    const pid_t Server = ::fork();
    if (Server == 0) {
        ::close(Fds[0]);
        const std::string Fd = std::to_string(Fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", "640x480x24", "-noreset",
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(91);
    }
    ::close(Fds[1]);
    std::string Number;
    char C = 0;
    while (::read(Fds[0], &C, 1) == 1 && C != '\n') Number += C;
    if (Number.empty()) ::_exit(92);
    ::setenv("DISPLAY", (":" + Number).c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string Error;
    auto System = StartBackend(Backend, Error);
    if (!System) ::_exit(93);
    SetWindowSystem(std::move(System));
    auto* F = new TForm(Application);
    F->SetBounds(10, 10, 200, 100);
    F->Show();
    Application->ProcessMessages();

    ::kill(Server, SIGKILL);
    ::waitpid(Server, nullptr, 0);
    // What the killed server leaves behind, unless another one has taken the number since.
    const std::string Lock = "/tmp/.X" + Number + "-lock";
    std::ifstream LockFile(Lock);
    pid_t Owner = 0;
    if (LockFile >> Owner && Owner == Server) {
        ::unlink(Lock.c_str());
        ::unlink(("/tmp/.X11-unix/X" + Number).c_str());
    }
    for (;;) Application->HandleMessage();
}

bool ExitedWithAFailureCode(int Status) { return WIFEXITED(Status) && WEXITSTATUS(Status) != 0; }
} // namespace

// Death tests run before the others of the suite: a fresh process each.
TEST(BackendDeathTest, LosingTheXServerEndsTheProgramWithAMessage) {
    const char* Display = std::getenv("DISPLAY");
    if (Display == nullptr || *Display == '\0') GTEST_SKIP() << "no DISPLAY";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* Backend : {"x11", "sdl"})
        EXPECT_EXIT(RunWhileTheXServerGoes(Backend), ExitedWithAFailureCode,
                    "lost the connection to the X server :[0-9]+")
            << Backend;
}

// A protocol error, such as a message sent to a window that has just been destroyed, is no
// reason to end the program (Xlib's own handler exits).
TEST_P(OnDisplay, AProtocolErrorDoesNotEndTheProgram) {
    TXServerProbe Probe;
    ASSERT_TRUE(Probe.Connected());
    Probe.CauseProtocolErrors();
    SUCCEED() << "still running";
}

INSTANTIATE_TEST_SUITE_P(Backends, OnDisplay, ::testing::Values("x11", "sdl"),
                         [](const auto& Info) { return Info.param; });
