// What only the native backend does, on a real display (Xvfb will do): the shared-memory segments
// a window lends its backing store, and the plain image puts where the X server has none to
// share. Skipped without DISPLAY.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "window/FakePointer.h"
#include "window/WindowSystem.h"
#include "window/XServerProbe.h"

namespace {
// The System V shared-memory segments this process made, as the kernel lists them.
struct TSegmentInfo {
    long Id = 0;
    long Bytes = 0;
};
std::vector<TSegmentInfo> OwnSegments() {
    std::vector<TSegmentInfo> Found;
    std::ifstream List("/proc/sysvipc/shm");
    std::string Line;
    std::getline(List, Line); // the heading
    while (std::getline(List, Line)) {
        std::istringstream Fields(Line);
        long Key = 0, Id = 0, Perms = 0, Bytes = 0, Creator = 0;
        if (Fields >> Key >> Id >> Perms >> Bytes >> Creator && Creator == ::getpid())
            Found.push_back({Id, Bytes});
    }
    return Found;
}
} // namespace

class X11Backend : public ::testing::Test {
protected:
    void SetUp() override {
        const char* Display = std::getenv("DISPLAY");
        if (Display == nullptr || *Display == '\0') GTEST_SKIP() << "no DISPLAY";
        std::string Error;
        auto S = CreateX11WindowSystem(&Error);
        if (!S) {
            // Every true-colour screen is drawn on, whatever its depth.
            TXServerProbe X;
            if (X.Connected() && X.TrueColourScreen())
                FAIL() << "a " << X.Depth() << "-bit true-colour screen refused: " << Error;
            GTEST_SKIP() << Error;
        }
        SetWindowSystem(std::move(S));
    }
    void TearDown() override { SetWindowSystem(nullptr); }

    // Handles events for up to three seconds until Done holds; forms paint and present.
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
        if (E.Kind == TWindowEventKind::Exposed) Exposed = true;
        if (TCustomForm* F = TCustomForm::FindForm(E.WindowId)) {
            if (E.Kind == TWindowEventKind::Resized) F->WindowResized(E.Width, E.Height);
            if (E.Kind == TWindowEventKind::Exposed)
                F->MarkExposed(Bounds(E.X, E.Y, E.Width, E.Height));
            F->Update();
            F->FlushPresent();
        }
    }
    bool Exposed = false;
};

// The X server reads a segment when it gets to the put, not when the put is sent: while it is
// held up (here by another client's grab of the server), the memory is not written again until
// the server says it is done with it.
TEST_F(X11Backend, ASegmentIsNotWrittenWhileTheServerMayStillReadIt) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    constexpr int Width = 100, Height = 80;
    const std::string Title = "korvel-busy-" + std::to_string(::getpid());
    std::unique_ptr<INativeWindow> W =
        WindowSystem().CreateWindow(Title, Bounds(60, 50, Width, Height), true);
    ASSERT_NE(W, nullptr);
    W->Show();
    ASSERT_TRUE(PumpUntil([&] { return Exposed; }));
    std::unique_ptr<TPixelMemory> Memory = W->LendPixels(Width, Height);
    if (!Memory) GTEST_SKIP() << "the X server shares no memory";
    const unsigned long Id = X.Find(Title);
    ASSERT_NE(Id, 0u);
    const TRect OnScreen = X.ScreenBounds(Id);
    const TPixelView View{Memory->Pixels, Width, Height, Memory->Pitch};
    const auto Fill = [&](uint32_t Pixel) {
        Memory->BeforeWrite();
        for (int Y = 0; Y < Height; ++Y)
            std::fill_n(Memory->Pixels + static_cast<size_t>(Y) * Memory->Pitch, Width, Pixel);
    };
    constexpr uint32_t Red = 0xFF0000, Blue = 0x0000FF, Green = 0x00FF00;
    Fill(Red);
    W->Present(View, {Rect(0, 0, Width, Height)});
    ASSERT_TRUE(PumpUntil([&] { return X.PixelsOtherThan(OnScreen, Red) == 0; }));

    X.GrabServer();
    Fill(Blue);
    W->Present(View, {Rect(0, 0, Width, Height)}); // held up behind the grab
    std::thread Release([&X] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        X.UngrabServer();
    });
    Fill(Green); // waits for the server to have read the blue
    Release.join();
    EXPECT_EQ(X.PixelsOtherThan(OnScreen, Blue), 0)
        << "the green written after the present reached the screen";
}

// Every value of every channel reaches the screen as its visual can show it: as drawn at 24 and
// 30 bits, the top 5, 6 and 5 bits of red, green and blue at 16; put from memory of the
// program's (converted on the way where the visual's layout is not the store's, through shared
// memory where the server has it) and from memory the window lends.
TEST_F(X11Backend, EveryColourValueReachesTheScreenAtTheVisualsPrecision) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    constexpr int Width = 256, Height = 4;
    const std::string Title = "korvel-colours-" + std::to_string(::getpid());
    std::unique_ptr<INativeWindow> W =
        WindowSystem().CreateWindow(Title, Bounds(30, 40, Width, Height), true);
    ASSERT_NE(W, nullptr);
    W->Show();
    ASSERT_TRUE(PumpUntil([&] { return Exposed; }));
    const TRect OnScreen = X.ScreenBounds(X.Find(Title));
    ASSERT_EQ(OnScreen.Width(), Width);
    // Rows of red, green and blue ramps, and a grey ramp with every channel apart.
    const auto Colours = [](bool Down) {
        std::vector<uint32_t> Pixels;
        for (int Y = 0; Y < Height; ++Y)
            for (uint32_t V0 = 0; V0 < Width; ++V0) {
                const uint32_t V = Down ? 255 - V0 : V0;
                Pixels.push_back(Y == 3 ? (V << 16 | (V ^ 0x5A) << 8 | (V ^ 0xC3))
                                        : V << (16 - 8 * Y));
            }
        return Pixels;
    };
    for (const bool Lent : {false, true}) {
        const std::vector<uint32_t> Want = Colours(Lent);
        std::vector<uint32_t> Own = Want;
        std::unique_ptr<TPixelMemory> Memory;
        TPixelView View{Own.data(), Width, Height, Width};
        if (Lent) {
            Memory = W->LendPixels(Width, Height);
            if (!Memory) continue; // memory is lent only in the visual's own layout
            Memory->BeforeWrite();
            for (int Y = 0; Y < Height; ++Y)
                std::copy_n(Want.begin() + Y * Width, Width,
                            Memory->Pixels + static_cast<size_t>(Y) * Memory->Pitch);
            View = {Memory->Pixels, Width, Height, Memory->Pitch};
        }
        W->Present(View, {Rect(0, 0, Width, Height)});
        std::vector<unsigned long> Expected;
        for (uint32_t P : Want) Expected.push_back(X.AtScreenPrecision(P));
        std::vector<unsigned long> Seen;
        PumpUntil([&] { return (Seen = X.ScreenColours(OnScreen)) == Expected; });
        ASSERT_EQ(Seen.size(), Expected.size());
        for (size_t I = 0; I < Seen.size(); ++I)
            ASSERT_EQ(Seen[I], Expected[I])
                << (Lent ? "lent memory" : "the program's memory") << ", " << X.Depth()
                << "-bit screen: column " << I % Width << " of row " << I / Width << ", drawn "
                << std::hex << Want[I];
    }
}

// Each window paints into one segment (or, where the visual's layout is not the store's, puts
// converted pixels from one), which grows: past its size a larger one takes its place (and the
// old one goes), and a smaller window keeps the one it has.
TEST_F(X11Backend, AWindowGrownPastItsSegmentGetsALargerOneAndShrunkKeepsItsOwn) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    if (!OwnSegments().empty()) GTEST_SKIP() << "segments of this process's are left over";
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    if (!X.HasExtension("MIT-SHM")) GTEST_SKIP() << "the X server shares no memory";
    const long Bytes = X.Depth() > 16 ? 4 : X.Depth() > 8 ? 2 : 1; // a pixel's in the segment
    TForm F(nullptr);
    F.SetBorderStyle(bsNone);
    F.SetColor(clNavy);
    F.SetBounds(40, 30, 200, 150);
    F.Show();
    ASSERT_TRUE(PumpUntil([&] { return OwnSegments().size() == 1; }));
    const TSegmentInfo First = OwnSegments()[0];
    EXPECT_GE(First.Bytes, 200L * 150 * Bytes);

    F.SetBounds(40, 30, 400, 300);
    ASSERT_TRUE(PumpUntil([&] {
        const auto Now = OwnSegments();
        return Now.size() == 1 && Now[0].Id != First.Id;
    })) << OwnSegments().size()
        << " segments";
    const TSegmentInfo Grown = OwnSegments()[0];
    EXPECT_GE(Grown.Bytes, 400L * 300 * Bytes);

    F.SetBounds(40, 30, 120, 100);
    EXPECT_TRUE(PumpUntil([&] { return F.ClientWidth() == 120; }));
    EXPECT_TRUE(PumpUntil([&] {
        return X.PixelsOtherThan(Bounds(40, 30, 120, 100), ColorToPixel(clNavy) & 0xFFFFFF) == 0;
    }));
    const auto Now = OwnSegments();
    ASSERT_EQ(Now.size(), 1u);
    EXPECT_EQ(Now[0].Id, Grown.Id);
    F.Hide();
}

// An X server that shares no memory (one on another machine, or here one started without
// MIT-SHM) gets the pixels as plain image puts. Memory is lent only in the store's own layout
// (a 24-bit screen).
TEST_F(X11Backend, WithoutSharedMemoryThePixelsArePutPlainly) {
    TXServerProbe X;
    ASSERT_TRUE(X.Connected());
    const std::string Title = "korvel-plain-" + std::to_string(::getpid());
    std::unique_ptr<INativeWindow> W =
        WindowSystem().CreateWindow(Title, Bounds(70, 60, 90, 70), true);
    ASSERT_NE(W, nullptr);
    W->Show();
    ASSERT_TRUE(PumpUntil([&] { return Exposed; }));
    const bool Shares = W->LendPixels(90, 70) != nullptr;
    EXPECT_EQ(Shares, X.HasExtension("MIT-SHM") && X.Depth() == 24);
    std::vector<uint32_t> Pixels(90 * 70, 0x00FF00);
    W->Present({Pixels.data(), 90, 70, 90}, {Rect(0, 0, 90, 70)});
    const unsigned long Id = X.Find(Title);
    EXPECT_TRUE(PumpUntil([&] { return X.PixelsOtherThan(X.ScreenBounds(Id), 0x00FF00) == 0; }));
}

// The native backend has no message box of its own: the class layer draws one, in a window of this
// backend, which the keyboard ends.
TEST_F(X11Backend, AnErrorIsShownInABoxTheClassLayerDrawsAndReturnEndsIt) {
    if (WindowSystem().HasWindowManager()) GTEST_SKIP() << "a window manager runs";
    TApplication App(nullptr);
    const std::string Title = "korvel-box-" + std::to_string(::getpid());
    App.SetTitle(Title);
    bool Seen = false;
    long Drawn = -1;
    std::thread Person([&] {
        TXServerProbe X;
        TFakePointer Hand;
        for (int I = 0; I < 300 && !Seen; ++I) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (const unsigned long Box = X.Find(Title)) {
                const TRect R = X.ScreenBounds(Box);
                // Give the box time to be painted: it is not all one colour.
                for (int J = 0; J < 100 && Drawn <= 0; ++J) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    Drawn = X.PixelsOtherThan(R, ColorToPixel(clBtnFace) & 0xFFFFFF);
                }
                Seen = true;
                Hand.MoveTo(R.Left + 5, R.Top + 5);
                Hand.Type(0xFF0D); // Return
            }
        }
    });
    const Exception E("Nie można wczytać skórki");
    App.ShowException(&E);
    Person.join();
    EXPECT_TRUE(Seen) << "no window titled " << Title;
    EXPECT_GT(Drawn, 0) << "the box shows only its face";
}
