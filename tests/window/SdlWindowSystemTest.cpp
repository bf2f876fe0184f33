// A smoke test of the SDL backend on a real display (Xvfb will do); skipped without DISPLAY.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/Application.h"
#include "forms/Form.h"
#include "window/WindowSystem.h"
#include "window/XServerProbe.h"

namespace {
// Unit tests run with SDL_VIDEODRIVER=dummy; this one needs the display itself.
class TVideoDriverOverride {
public:
    TVideoDriverOverride() {
        // The old value is copied into a string because the setenv that follows may invalidate the
        // pointer getenv returned.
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
    // Empty when the variable was not set at all, which the destructor answers by removing it
    // instead of setting it to an empty text.
    std::optional<std::string> FOld;
};
} // namespace

// Installs the SDL backend as the global window system for each test and stands in for the
// application's loop: PumpUntil reads events, and Handle records them and passes them on to the
// form they belong to.
class SdlBackend : public ::testing::Test {
protected:
    void SetUp() override {
        const char* Display = std::getenv("DISPLAY");
        if (Display == nullptr || *Display == '\0') GTEST_SKIP() << "no DISPLAY";
        Driver = std::make_unique<TVideoDriverOverride>();
        auto S = CreateSdlWindowSystem();
        // Driver is already in place here. TearDown runs after a skip too and puts the variable
        // back.
        if (!S) GTEST_SKIP() << "SDL cannot reach the display";
        SetWindowSystem(std::move(S));
    }
    void TearDown() override {
        // The window system is taken down while the driver override still holds; only then is the
        // environment restored.
        SetWindowSystem(nullptr);
        Driver.reset();
    }

    // Handles events for up to three seconds until Done holds.
    template <class Pred> bool PumpUntil(Pred Done) {
        // Each of the 300 rounds reads all waiting events, then waits at most 10 ms for another.
        // Done is tested before and after the reading and once more at the end, so it must bear
        // repeated calls.
        TWindowEvent E;
        for (int I = 0; I < 300 && !Done(); ++I) {
            while (WindowSystem().PollEvent(E)) Handle(E);
            if (Done()) break;
            if (WindowSystem().WaitEvent(E, 10)) Handle(E);
        }
        return Done();
    }
    void Handle(const TWindowEvent& E) {
        // Recorded before the lookup, so events that belong to no form can still be found by Saw.
        Seen.push_back(E);
        if (TCustomForm* F = TCustomForm::FindForm(E.WindowId)) {
            if (E.Kind == TWindowEventKind::Resized) F->WindowResized(E.Width, E.Height);
            if (E.Kind == TWindowEventKind::Moved) F->WindowMoved(E.X, E.Y);
            if (E.Kind == TWindowEventKind::Maximized) F->WindowStateChanged(wsMaximized);
            if (E.Kind == TWindowEventKind::Restored) F->WindowStateChanged(wsNormal);
            // Painting and presenting after each event lets the pixels, and the shape taken from
            // them, catch up with a new size.
            F->Update();
            F->FlushPresent();
        }
    }
    bool Saw(TWindowEventKind K) const {
        for (const TWindowEvent& E : Seen)
            if (E.Kind == K) return true;
        return false;
    }

    std::unique_ptr<TVideoDriverOverride> Driver;
    std::vector<TWindowEvent> Seen;
};

TEST_F(SdlBackend, ScreenWorkAreaAndQuit) {
    IWindowSystem& S = WindowSystem();
    const TRect Screen = S.ScreenRect();
    const TRect Work = S.WorkArea();
    EXPECT_FALSE(Screen.IsEmpty());
    // An intersection equal to Work means that the work area lies wholly inside the screen.
    EXPECT_EQ(IntersectRect(Work, Screen), Work);
    EXPECT_EQ(S.CaptionButtonHeight(), 18);

    S.PostQuit();
    EXPECT_TRUE(PumpUntil([&] { return Saw(TWindowEventKind::Quit); }));
}

TEST_F(SdlBackend, AShapedBorderlessFormKeepsItsShapeThroughMaximizeAndRestore) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    // The process id keeps Find from picking the window of another run on the same display.
    const std::string Title = "korvel-shape-test-" + std::to_string(::getpid());
    TForm F(nullptr);
    F.SetCaption(Title);
    F.SetBorderStyle(bsNone);
    F.SetColor(clRed);
    // The form's own colour is also the key, so whatever OnPaint leaves unpainted is cut out of
    // the window.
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
    // Find gives 0 until the window can be found; the condition also stores the id in W for the
    // checks below.
    ASSERT_TRUE(PumpUntil([&] { return (W = X.Find(Title)) != 0; }));
    const auto Inner = [](int Width, int Height) { return Rect(10, 10, Width - 10, Height - 10); };
    // Size and shape are awaited together, as they may arrive with different events. Inner(160,
    // 120) is Rect(10, 10, 150, 110).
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
    // Without a key colour the window must lose its shape altogether, not keep the last one.
    ASSERT_TRUE(PumpUntil([&] { return !X.Shape(W).Shaped; })) << X.Shape(W).Describe();
    F.Hide();
}
