// A window's backing store on its own, with no form: how its pixels grow and shrink, where they
// live when the window lends memory, and what it hands the window to show.
#include "ui/BackingStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestPixels.h"
#include "window/Headless.h"

namespace {
// Memory a window lends, holding noise as lent memory may; counts the blocks alive.
struct TLent : TPixelMemory {
    std::vector<uint32_t> Store;
    int& Live;
    TLent(int W, int H, int& LiveBlocks) : Live(LiveBlocks) {
        Width = W;
        Height = H;
        Pitch = W + 8;
        Store.assign(static_cast<size_t>(Pitch) * static_cast<size_t>(H), 0xABCDEFu);
        Pixels = Store.data();
        ++Live;
    }
    ~TLent() override { --Live; }
};

// A headless window that lends its backing store memory (of the size asked, less Short).
class TLendingWindow : public INativeWindow {
public:
    explicit TLendingWindow(std::unique_ptr<INativeWindow> Inner) : FInner(std::move(Inner)) {}
    std::unique_ptr<TPixelMemory> LendPixels(int Width, int Height) override {
        Asked.push_back(Rect(0, 0, Width, Height));
        auto Block = std::make_unique<TLent>(Width - Short, Height, Live);
        Blocks.push_back(Block->Pixels);
        return Block;
    }
    INativeWindow* Inner() { return FInner.get(); }
    // A window that shows the lent memory itself keeps no copy of what it shows.
    bool KeepsNoCopy = false;
    std::vector<TRect> Asked;      // the sizes asked for
    std::vector<uint32_t*> Blocks; // the memory lent
    int Live = 0, Short = 0;

    uint32_t Id() const override { return FInner->Id(); }
    void SetTitle(const std::string& T) override { FInner->SetTitle(T); }
    TRect Bounds() const override { return FInner->Bounds(); }
    void SetBounds(const TRect& B) override { FInner->SetBounds(B); }
    void SetBorderless(bool B) override { FInner->SetBorderless(B); }
    void SetSizeLimits(const TSizeLimits& L) override { FInner->SetSizeLimits(L); }
    void Show() override { FInner->Show(); }
    void Hide() override { FInner->Hide(); }
    void Maximize() override { FInner->Maximize(); }
    void Minimize() override { FInner->Minimize(); }
    void Restore() override { FInner->Restore(); }
    void ShowNormal() override { FInner->ShowNormal(); }
    TNativeWindowState State() const override { return FInner->State(); }
    TRect RestoreBounds() const override { return FInner->RestoreBounds(); }
    void SetRestoreBounds(const TRect& B) override { FInner->SetRestoreBounds(B); }
    void Present(const TPixelView& B, const std::vector<TRect>& R) override {
        FInner->Present(B, R);
    }
    TPixelView Shown() const override { return KeepsNoCopy ? TPixelView{} : FInner->Shown(); }
    void SetShape(bool E, uint32_t K) override { FInner->SetShape(E, K); }
    void BeginMove() override { FInner->BeginMove(); }
    void BeginResize(TWindowEdge Edge) override { FInner->BeginResize(Edge); }
    void SetCursor(TSystemCursor C) override { FInner->SetCursor(C); }
    bool PointerPosition(TPoint& P) const override { return FInner->PointerPosition(P); }

private:
    std::unique_ptr<INativeWindow> FInner;
};

class BackingStore : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowSystem(
            std::make_unique<THeadlessWindowSystem>(Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 760)));
    }
    std::unique_ptr<INativeWindow> NewWindow(int W, int H) {
        return Headless().CreateWindow("store", Bounds(0, 0, W, H), false);
    }
    // Fills R of the store's pixels with Color, outside a paint cycle.
    static void Fill(TBackingStore& S, const TRect& R, TColor Color) {
        TCanvas* C = S.Canvas();
        C->Brush()->SetColor(Color);
        C->FillRect(R);
    }
    static void PaintAll(TBackingStore& S, TColor Color) {
        const TRect All = Rect(0, 0, S.Width(), S.Height());
        {
            const TBackingStore::TPaintCycle Cycle(S, All);
            Fill(S, All, Color);
        }
        ASSERT_TRUE(S.Painted(All));
    }
    // Puts the store on the window at the window's size, paints it all in Color and shows it.
    static void ShowPainted(TBackingStore& S, INativeWindow* Native, TColor Color) {
        S.SetWindow(Native);
        S.Resize(Native->Bounds().Width(), Native->Bounds().Height());
        PaintAll(S, Color);
        S.Present();
    }
    static TColor At(TBackingStore& S, int X, int Y) {
        return PixelToColor(TestPixels::GetPixel(S.Pixels(), X, Y));
    }
};
} // namespace

TEST_F(BackingStore, ThePixelsAreKeptWhileTheClientShrinksAndGrowWithRoomUpToTheScreen) {
    TBackingStore S;
    S.Resize(400, 300);
    EXPECT_EQ(S.Pixels().Width, 400);
    const void* Pixels = S.Pixels().Pixels;
    S.Resize(300, 200);
    EXPECT_EQ(S.Pixels().Width, 300);
    EXPECT_EQ(S.Pixels().Height, 200);
    EXPECT_EQ(S.Pixels().Pixels, Pixels);
    S.Resize(400, 300);
    EXPECT_EQ(S.Pixels().Pixels, Pixels);

    // Past its size the store grows by a quarter: 500 x 375 holds the next steps.
    S.Resize(401, 300);
    const void* Grown = S.Pixels().Pixels;
    EXPECT_NE(Grown, Pixels);
    S.Resize(500, 375);
    EXPECT_EQ(S.Pixels().Pixels, Grown);
    S.Resize(501, 375);
    EXPECT_NE(S.Pixels().Pixels, Grown);

    // Never past the screen (1000 x 800).
    S.Resize(900, 700);
    ASSERT_FALSE(S.Pixels().Empty());
    S.Resize(950, 750);
    const void* Screen = S.Pixels().Pixels;
    S.Resize(1000, 800);
    EXPECT_EQ(S.Pixels().Pixels, Screen);
    EXPECT_EQ(S.Pixels().Pitch * 4, 1000 * 4);

    S.Resize(0, 10);
    EXPECT_TRUE(S.Pixels().Empty());
}

// A client larger than the screen (a size set from outside) is painted and shown only as far as
// the screen reaches: its pixels never hold more than the screen's; and once the client is far
// smaller than what the store holds, the memory goes back.
TEST_F(BackingStore, PixelsStopAtTheScreenAndGoBackWhenTheClientShrinksFarBelowThem) {
    Headless().AddMonitor(Rect(1000, 0, 1600, 500), Rect(1000, 0, 1600, 500));
    // The screen is both monitors: 1600 x 800.
    TLendingWindow Native(NewWindow(400, 300));
    THeadlessWindow& Window = HeadlessWindow(Native.Inner());
    TBackingStore S;
    ShowPainted(S, &Native, clNavy);
    Native.Inner()->SetBounds(Rect(0, 0, 3000, 2000));
    S.Resize(3000, 2000);
    ASSERT_FALSE(S.Pixels().Empty());
    EXPECT_EQ(S.Pixels().Width, 1600);
    EXPECT_EQ(S.Pixels().Height, 800);
    EXPECT_EQ(Native.Asked.back(), Rect(0, 0, 1600, 800));
    EXPECT_EQ(S.Width(), 3000);
    Window.ClearPresents();
    PaintAll(S, clTeal);
    S.MarkExposed(Rect(0, 0, 3000, 2000));
    S.Present();
    EXPECT_EQ(Window.Presents(), std::vector<std::vector<TRect>>{{Rect(0, 0, 1600, 800)}});
    EXPECT_EQ(PixelToColor(Window.PixelAt(1599, 799)), clTeal);

    // Back at 600 x 400 (a quarter of the pixels held and less), the store is of that size with
    // room, and keeps what it showed.
    Native.Inner()->SetBounds(Rect(0, 0, 700, 500));
    S.Resize(700, 500);
    ASSERT_FALSE(S.Pixels().Empty());
    const size_t Borrowed = Native.Asked.size();
    EXPECT_EQ(Native.Asked.back(), Rect(0, 0, 1600, 800))
        << "a store under four times the client is kept";
    S.Resize(600, 400);
    ASSERT_FALSE(S.Pixels().Empty());
    ASSERT_EQ(Native.Asked.size(), Borrowed + 1);
    EXPECT_EQ(Native.Asked.back(), Rect(0, 0, 750, 500));
    EXPECT_EQ(S.Pixels().Pixels, Native.Blocks.back());
    EXPECT_EQ(Native.Live, 1);
    EXPECT_EQ(At(S, 599, 399), clTeal);
    // A store of a small window is not given back for a smaller one.
    S.Resize(100, 50);
    ASSERT_FALSE(S.Pixels().Empty());
    EXPECT_EQ(Native.Asked.size(), Borrowed + 1);
}

TEST_F(BackingStore, WhatTheOldSizeDidNotCoverIsBlack) {
    TBackingStore S;
    S.Resize(100, 80);
    PaintAll(S, clYellow);
    S.Resize(50, 40);
    ASSERT_FALSE(S.Pixels().Empty());
    S.Resize(100, 80); // the same pixels
    EXPECT_EQ(At(S, 10, 10), clYellow);
    EXPECT_EQ(At(S, 90, 10), clBlack);
    EXPECT_EQ(At(S, 10, 60), clBlack);
    EXPECT_EQ(At(S, 99, 79), clBlack);
    PaintAll(S, clYellow);
    S.Resize(200, 100); // new pixels
    EXPECT_EQ(At(S, 99, 79), clYellow);
    EXPECT_EQ(At(S, 100, 10), clBlack);
    EXPECT_EQ(At(S, 10, 80), clBlack);
}

TEST_F(BackingStore, AWindowThatLendsMemoryIsPaintedInto) {
    TLendingWindow Window(NewWindow(100, 80));
    TBackingStore S;
    S.Resize(100, 80);
    PaintAll(S, clTeal);
    // The pixels move into the window's memory as they are.
    S.SetWindow(&Window);
    ASSERT_EQ(Window.Blocks.size(), 1u);
    EXPECT_EQ(Window.Asked[0], Rect(0, 0, 100, 80));
    EXPECT_EQ(S.Pixels().Pixels, Window.Blocks[0]);
    EXPECT_EQ(S.Pixels().Pitch * 4, 108 * 4);
    EXPECT_EQ(At(S, 99, 79), clTeal);

    // Growing borrows again with room; what was not kept is black, not the memory's noise.
    S.Resize(120, 90);
    ASSERT_FALSE(S.Pixels().Empty());
    ASSERT_EQ(Window.Blocks.size(), 2u);
    EXPECT_EQ(Window.Asked[1], Rect(0, 0, 125, 100));
    EXPECT_EQ(S.Pixels().Pixels, Window.Blocks[1]);
    EXPECT_EQ(Window.Live, 1);
    EXPECT_EQ(At(S, 99, 79), clTeal);
    EXPECT_EQ(At(S, 119, 89), clBlack);
    EXPECT_EQ(At(S, 100, 0), clBlack);

    // Memory too small for the pixels is not taken: the store allocates its own.
    Window.Short = 1;
    S.Resize(200, 90);
    ASSERT_FALSE(S.Pixels().Empty());
    ASSERT_EQ(Window.Blocks.size(), 3u);
    EXPECT_NE(S.Pixels().Pixels, Window.Blocks[2]);
    EXPECT_EQ(Window.Live, 0);
    EXPECT_EQ(At(S, 99, 79), clTeal);
    EXPECT_EQ(At(S, 199, 89), clBlack);
}

TEST_F(BackingStore, DrawingOutsideACycleIsShownWhereItChangedPixels) {
    auto Native = NewWindow(100, 80);
    THeadlessWindow& Window = HeadlessWindow(Native.get());
    TBackingStore S;
    ShowPainted(S, Native.get(), clNavy);
    ASSERT_EQ(Window.Presents().size(), 1u);
    EXPECT_EQ(Window.Presents()[0], std::vector<TRect>{Rect(0, 0, 100, 80)});
    Window.ClearPresents();

    Fill(S, Rect(10, 10, 30, 20), clNavy); // as shown already
    S.Present();
    EXPECT_TRUE(Window.Presents().empty());

    Fill(S, Rect(10, 10, 30, 20), clNavy);
    TestPixels::PutPixel(S.Pixels(), 12, 15, ColorToPixel(clRed));
    TestPixels::PutPixel(S.Pixels(), 20, 11, ColorToPixel(clRed));
    S.Present();
    ASSERT_EQ(Window.Presents().size(), 1u);
    EXPECT_EQ(Window.Presents()[0], std::vector<TRect>{Rect(12, 11, 21, 16)});
    EXPECT_EQ(PixelToColor(Window.PixelAt(20, 11)), clRed);
    Window.ClearPresents();

    // An exposed area is shown whole, and what was drawn inside it goes with it.
    S.MarkExposed(Rect(0, 0, 50, 40));
    Fill(S, Rect(5, 5, 10, 10), clLime);
    Fill(S, Rect(60, 5, 70, 10), clLime);
    S.Present();
    ASSERT_EQ(Window.Presents().size(), 1u);
    EXPECT_EQ(Window.Presents()[0], (std::vector<TRect>{Rect(0, 0, 50, 40), Rect(60, 5, 70, 10)}));

    // Past sixteen areas waiting, they become one around them all.
    for (int Rows = 16; Rows <= 17; ++Rows) {
        Window.ClearPresents();
        for (int I = 0; I < Rows; ++I)
            Fill(S, Rect(2, 2 + 4 * I, 4, 4 + 4 * I), Rows == 16 ? clWhite : clYellow);
        S.Present();
        ASSERT_EQ(Window.Presents().size(), 1u);
        EXPECT_EQ(Window.Presents()[0].size(), Rows == 16 ? 16u : 1u) << Rows;
    }
}

// A window that shows the store's own pixels keeps no copy of them: the store remembers what it
// shows in the small areas drawn outside paint cycles, so a caption button drawn again in the look
// it has is not shown again, and a changed pixel only where it changed.
TEST_F(BackingStore, AWindowWithoutACopyIsShownOnlyWhatChangedWhereItWasDrawnBefore) {
    TLendingWindow Native(NewWindow(100, 80));
    Native.KeepsNoCopy = true;
    THeadlessWindow& Window = HeadlessWindow(Native.Inner());
    TBackingStore S;
    ShowPainted(S, &Native, clNavy);
    const TRect Button = Rect(10, 10, 30, 20);
    const auto Shows = [&](TColor Color) {
        Window.ClearPresents();
        Fill(S, Button, Color);
        S.Present();
        return Window.Presents();
    };
    using TPresents = std::vector<std::vector<TRect>>;
    EXPECT_EQ(Shows(clNavy), TPresents{{Button}}) << "the first time, whole";
    EXPECT_EQ(Shows(clNavy), TPresents{}) << "again as it shows";

    Window.ClearPresents();
    Fill(S, Button, clNavy);
    TestPixels::PutPixel(S.Pixels(), 12, 15, ColorToPixel(clRed));
    TestPixels::PutPixel(S.Pixels(), 20, 11, ColorToPixel(clRed));
    S.Present();
    EXPECT_EQ(Window.Presents(), TPresents{{Rect(12, 11, 21, 16)}});
    EXPECT_EQ(PixelToColor(Window.PixelAt(20, 11)), clRed);
    EXPECT_EQ(Shows(clNavy), TPresents{{Rect(12, 11, 21, 16)}}) << "the red taken away";

    // A paint cycle over the area shows it whole, and the store's memory of it follows.
    PaintAll(S, clLime);
    S.Present();
    EXPECT_EQ(Shows(clLime), TPresents{});
    EXPECT_EQ(Shows(clNavy), TPresents{{Button}});

    // A large area is shown whole every time; a new size forgets what was remembered.
    const TRect Large = Rect(0, 0, 60, 50);
    for (int Time = 0; Time < 2; ++Time) {
        Window.ClearPresents();
        Fill(S, Large, clNavy);
        S.Present();
        EXPECT_EQ(Window.Presents(), TPresents{{Large}}) << Time;
    }
    S.Resize(90, 70);
    PaintAll(S, clNavy);
    S.Present();
    EXPECT_EQ(Shows(clNavy), TPresents{{Button}});
}

TEST_F(BackingStore, ACycleShowsItsWholeAreaAndPaintsOnThePixelsItBeganWith) {
    auto Native = NewWindow(100, 80);
    THeadlessWindow& Window = HeadlessWindow(Native.get());
    TBackingStore S;
    ShowPainted(S, Native.get(), clNavy);
    Window.ClearPresents();

    const TRect Clip = Rect(10, 10, 40, 30);
    {
        const TBackingStore::TPaintCycle Cycle(S, Clip);
        EXPECT_TRUE(S.Painting());
        EXPECT_EQ(S.Canvas()->ClipRect(), Clip);
        Fill(S, Rect(0, 0, 100, 80), clNavy); // unchanged pixels: the area is shown all the same
        S.Resize(60, 50);
        EXPECT_EQ(S.Pixels().Width, 100);
    }
    // The size changed meanwhile: nothing is shown, the pixels take the new size.
    EXPECT_FALSE(S.Painted(Clip));
    EXPECT_EQ(S.Pixels().Width, 60);
    S.Present();
    EXPECT_TRUE(Window.Presents().empty());

    {
        const TBackingStore::TPaintCycle Cycle(S, Clip);
        Fill(S, Rect(0, 0, 100, 80), clNavy);
    }
    EXPECT_FALSE(S.Painting());
    EXPECT_TRUE(S.Painted(Clip));
    S.Present();
    ASSERT_EQ(Window.Presents().size(), 1u);
    EXPECT_EQ(Window.Presents()[0], std::vector<TRect>{Clip});
}

TEST_F(BackingStore, WhatWaitsIsShownOnceAWindowCameAndNotOnceDiscarded) {
    TBackingStore S;
    S.Resize(100, 80);
    PaintAll(S, clMaroon);
    S.Present(); // no window yet: kept
    auto Native = NewWindow(100, 80);
    THeadlessWindow& Window = HeadlessWindow(Native.get());
    S.SetWindow(Native.get());
    S.Present();
    ASSERT_EQ(Window.Presents().size(), 1u);
    EXPECT_EQ(PixelToColor(Window.PixelAt(99, 79)), clMaroon);

    Window.ClearPresents();
    S.MarkExposed(Rect(0, 0, 10, 10));
    S.Discard();
    S.Present();
    EXPECT_TRUE(Window.Presents().empty());
}
