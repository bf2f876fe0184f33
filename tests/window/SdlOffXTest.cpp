// The SDL backend off X, on SDL's dummy driver (no display needed): the window moves and resizes
// itself from SDL's pointer events, and changes its state through SDL, doing what a window
// manager would where there is none.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/WindowSystem.h"

namespace {

// Drives one window through button and pointer events pushed into SDL's own queue, then compares
// the bounds SDL holds with those the window reports and with the events that come out. SetUp
// creates the window system and a shown window and empties the queue, so a test starts with no
// events left over. Button and Motion each push one event and at once drain what it caused. Motion
// has to know where the window is at that moment, so the order of the calls in a drag matters.
class SdlOffX : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL's dummy driver unless the run names dummy or offscreen itself.
        const char* Driver = std::getenv("SDL_VIDEODRIVER");
        // FDriverSet records that the variable was set here, so TearDown removes only what this
        // fixture added and leaves a driver named by the run alone.
        if (Driver == nullptr || *Driver == '\0') {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            FDriverSet = true;
        } else if (std::string(Driver) != "dummy" && std::string(Driver) != "offscreen") {
            // The skip returns from SetUp, but gtest still calls TearDown, which then resets two
            // null pointers and leaves the variable as it was.
            GTEST_SKIP() << "SDL_VIDEODRIVER names a driver that is neither dummy nor offscreen";
        }
        std::string Error;
        System = CreateSdlWindowSystem(&Error);
        ASSERT_TRUE(System) << Error;
        Window = System->CreateWindow("off X", Bounds(100, 80, 200, 150), true);
        ASSERT_TRUE(Window);
        // The least size is 120 by 100. The zeros set no most size: the top left case below grows
        // the window to 320 by 280.
        Window->SetSizeLimits({120, 100, 0, 0});
        Window->Show();
        Drain();
    }
    void TearDown() override {
        // The window goes first, while the system that created it still exists.
        Window.reset();
        System.reset();
        if (FDriverSet) unsetenv("SDL_VIDEODRIVER");
    }
    bool FDriverSet = false;

    std::vector<TWindowEvent> Drain() {
        std::vector<TWindowEvent> Events;
        TWindowEvent E;
        while (System->PollEvent(E)) Events.push_back(E);
        return Events;
    }
    // Looks the window up in SDL by its id, so the bounds are read from SDL itself and not from
    // what the wrapper remembers.
    SDL_Window* Sdl() const { return SDL_GetWindowFromID(Window->Id()); }
    TRect SdlBounds() const {
        int X = 0, Y = 0, W = 0, H = 0;
        SDL_GetWindowPosition(Sdl(), &X, &Y);
        SDL_GetWindowSize(Sdl(), &W, &H);
        return Bounds(X, Y, W, H);
    }
    // SDL reports the left button at (X, Y) in the window; the events are read.
    std::vector<TWindowEvent> Button(bool Down, int X, int Y) {
        SDL_Event E{};
        E.type = Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        E.button.windowID = Window->Id();
        E.button.button = SDL_BUTTON_LEFT;
        E.button.state = Down ? SDL_PRESSED : SDL_RELEASED;
        E.button.clicks = 1;
        E.button.x = X;
        E.button.y = Y;
        SDL_PushEvent(&E);
        return Drain();
    }
    // SDL reports the pointer at the screen point P, with the left button held or not.
    std::vector<TWindowEvent> Motion(TPoint P, bool Held = true) {
        // A motion event carries window coordinates, so the screen point is converted with the
        // window's present position. With the window at (130, 100), the screen point (-10, -40) is
        // sent as (-140, -140).
        const TRect B = SdlBounds();
        SDL_Event E{};
        E.type = SDL_MOUSEMOTION;
        E.motion.windowID = Window->Id();
        E.motion.state = Held ? SDL_BUTTON_LMASK : 0;
        E.motion.x = P.X - B.Left;
        E.motion.y = P.Y - B.Top;
        SDL_PushEvent(&E);
        return Drain();
    }
    // Gives the first event of the kind as a copy, so the result stays valid when the vector
    // passed in is a temporary, as with Find(Motion(...)).
    static std::optional<TWindowEvent> Find(const std::vector<TWindowEvent>& Events,
                                            TWindowEventKind Kind) {
        for (const TWindowEvent& E : Events)
            if (E.Kind == Kind) return E;
        return std::nullopt;
    }

    std::unique_ptr<IWindowSystem> System;
    std::unique_ptr<INativeWindow> Window;
};

TEST_F(SdlOffX, AWindowMovedOrResizedFromAPressFollowsThePointerUntilTheRelease) {
    struct TCase {
        const char* Name;
        std::optional<TWindowEdge> Edge;
        TPoint Press; // in the window
        TRect After;  // the pointer moved by (+30, +20), then by (-150, -150)
        TRect Last;
    } Cases[] = {
        {"move", std::nullopt, {10, 10}, Bounds(130, 100, 200, 150), Bounds(-20, -50, 200, 150)},
        {"bottom right",
         TWindowEdge::BottomRight,
         {199, 149},
         Bounds(100, 80, 230, 170),
         Bounds(100, 80, 120, 100)},
        {"top left",
         TWindowEdge::TopLeft,
         {0, 0},
         Bounds(130, 100, 170, 130),
         Bounds(-20, -50, 320, 280)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Every case starts from the same bounds, whatever the one before it left.
        Window->SetBounds(Bounds(100, 80, 200, 150));
        Drain();
        const TPoint At{100 + C.Press.X, 80 + C.Press.Y};
        Button(true, C.Press.X, C.Press.Y);
        if (C.Edge)
            Window->BeginResize(*C.Edge);
        else
            Window->BeginMove();
        // A Moved event is expected in every case, even for the bottom right corner, where the
        // reported position stays (100, 80).
        const auto Moved = Find(Motion({At.X + 30, At.Y + 20}), TWindowEventKind::Moved);
        EXPECT_EQ(SdlBounds(), C.After);
        EXPECT_EQ(Window->Bounds(), C.After);
        ASSERT_TRUE(Moved);
        EXPECT_EQ(Moved->X, C.After.Left);
        EXPECT_EQ(Moved->Y, C.After.Top);
        // This is 150 back from the last point on both axes, or (-120, -130) from the press.
        // Bottom right would shrink to 80 by 20 and stops at 120 by 100.
        Motion({At.X - 120, At.Y - 130});
        EXPECT_EQ(SdlBounds(), C.Last);
        // The release is given relative to the window where it now stands. In the move case that
        // is (10, 10) again, the point first pressed.
        const auto Released =
            Button(false, At.X - 120 - SdlBounds().Left, At.Y - 130 - SdlBounds().Top);
        ASSERT_TRUE(Find(Released, TWindowEventKind::MouseUp));
        // The release ends the drag: the pointer moves on alone.
        Motion({At.X + 200, At.Y + 200}, false);
        // This motion claims a held button, yet without a new press and a new begin the ended drag
        // must not resume.
        Motion({At.X + 250, At.Y + 250}, true);
        EXPECT_EQ(SdlBounds(), C.Last);
    }
}

TEST_F(SdlOffX, OnlyAHeldLeftPressStartsADrag) {
    Button(true, 10, 10);
    Button(false, 10, 10);
    // The motion that follows reports the button as held, so the window can stay put only if the
    // release before this call counts. A drag from (110, 90) to (140, 120) would have put it at
    // (130, 110).
    Window->BeginMove(); // from a handler of the release
    Motion({140, 120});
    EXPECT_EQ(SdlBounds(), Bounds(100, 80, 200, 150));
}

TEST_F(SdlOffX, MaximizeAndRestoreGoThroughSdlAndFillTheWorkArea) {
    EXPECT_FALSE(System->HasWindowManager());
    EXPECT_TRUE(System->PlacesWindows());
    Window->Maximize();
    // Draining empties the queue, so the events are kept for the search below.
    const auto Events = Drain();
    EXPECT_TRUE(Find(Events, TWindowEventKind::Maximized));
    EXPECT_EQ(Window->State(), TNativeWindowState::Maximized);
    EXPECT_EQ(SdlBounds(), System->WorkArea());
    Window->Restore();
    EXPECT_TRUE(Find(Drain(), TWindowEventKind::Restored));
    EXPECT_EQ(Window->State(), TNativeWindowState::Normal);
    // The bounds from before the maximize must come back, both position and size.
    EXPECT_EQ(SdlBounds(), Bounds(100, 80, 200, 150));
    Window->Minimize();
    EXPECT_TRUE(Find(Drain(), TWindowEventKind::Minimized));
    EXPECT_EQ(Window->State(), TNativeWindowState::Minimized);
    // ShowNormal on a minimized window is expected to report Restored, just as Restore does on a
    // maximized one.
    Window->ShowNormal();
    EXPECT_TRUE(Find(Drain(), TWindowEventKind::Restored));
    EXPECT_EQ(Window->State(), TNativeWindowState::Normal);
}

} // namespace
