// What a form hands its window: pixels that did not change stay home, the back buffer is kept
// through a live resize, and a handler's change of width and height is one request.
#include "ui/HeadlessFixture.h"

#include <vector>

#include "TestPixels.h"
#include "ui/GraphicControl.h"

using FormPresent = HeadlessTest;

namespace {
// A white pad whose presses draw a 3x2 block in the colour of the moment, top left at the
// pointer.
struct TPad {
    TPaintBox* Box;
    TColor Ink = clRed;
    explicit TPad(TForm* F) : Box(new TPaintBox(F)) {
        Box->SetParent(F);
        Box->SetBounds(10, 10, 80, 60);
        Box->SetColor(clWhite);
        Box->OnPaint = [this](TObject*) { Box->Canvas()->FillRect(Box->ClientRect()); };
        Box->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
            TCanvas* C = Box->Canvas();
            C->Brush()->SetColor(Ink);
            C->FillRect(Rect(X, Y, X + 3, Y + 2));
        };
    }
};

// A paint box over the whole form that sizes the form to the pointer moving over it, as a
// resize grip does; with Repaint it has the form repainted at once, too.
void AddGrip(TForm* F, bool Repaint) {
    auto* Grip = new TPaintBox(F);
    Grip->SetParent(F);
    Grip->SetBounds(0, 0, F->ClientWidth(), F->ClientHeight());
    Grip->SetAnchors(akLeft | akTop);
    Grip->OnMouseMove = [F, Repaint](TObject*, TShiftState, int X, int Y) {
        F->SetWidth(X);
        F->SetHeight(Y);
        if (Repaint) F->Repaint();
    };
}
} // namespace

TEST_F(FormPresent, DrawingThatChangesNoPixelPresentsNothing) {
    TForm* F = NewForm(100, 80, clNavy);
    TPad Pad(F);
    F->Show();
    Pump();
    Down(F, 20, 30);
    Window(F).ClearPresents();

    Down(F, 20, 30); // the same block again
    EXPECT_TRUE(Window(F).Presents().empty());

    // Half of it new: only that half goes.
    Down(F, 21, 30);
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(23, 30, 24, 32)});
    EXPECT_EQ(Shown(F, 23, 31), clRed);

    // Another colour over the whole block.
    Window(F).ClearPresents();
    Pad.Ink = clLime;
    Down(F, 21, 30);
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(21, 30, 24, 32)});
    EXPECT_EQ(Shown(F, 21, 30), clLime);
    EXPECT_EQ(Shown(F, 20, 30), clRed);
}

TEST_F(FormPresent, TheBackBufferIsKeptWhileTheFormShrinksAndGrowsBack) {
    TForm* F = NewForm(400, 300, clTeal);
    F->Show();
    Pump();
    const void* Pixels = F->Buffer().Pixels;
    for (int Step = 1; Step <= 16; ++Step) {
        const int Depth = Step <= 8 ? Step : 16 - Step;
        F->SetBounds(F->Left(), F->Top(), 400 - 4 * Depth, 300 - 3 * Depth);
        Pump();
        ASSERT_EQ(F->Buffer().Width, 400 - 4 * Depth);
        ASSERT_EQ(F->Buffer().Height, 300 - 3 * Depth);
        EXPECT_EQ(F->Buffer().Pixels, Pixels) << "step " << Step;
        EXPECT_EQ(Shown(F, F->ClientWidth() - 1, F->ClientHeight() - 1), clTeal);
    }
    // Beyond its size the buffer grows once, with room for the next steps.
    F->SetBounds(F->Left(), F->Top(), 404, 303);
    Pump();
    const void* Grown = F->Buffer().Pixels;
    F->SetBounds(F->Left(), F->Top(), 408, 306);
    Pump();
    EXPECT_EQ(F->Buffer().Pixels, Grown);
    EXPECT_EQ(Shown(F, 407, 305), clTeal);
}

TEST_F(FormPresent, ABufferThatShrankShowsNoOldPixelsWhereItGrowsAgain) {
    TForm* F = NewForm(100, 80, clNavy);
    F->Show();
    Pump();
    F->SetColor(clYellow);
    F->SetBounds(F->Left(), F->Top(), 50, 40);
    Pump();
    // Grown back without a paint cycle: what was outside is black, as in a new buffer.
    bool Painted = false;
    F->OnPaint = [&](TObject*) { Painted = true; };
    F->SetBounds(F->Left(), F->Top(), 100, 80);
    const uint32_t* Row = F->Buffer().Row(60);
    EXPECT_FALSE(Painted);
    EXPECT_EQ(Row[90], 0u);
    EXPECT_EQ(Row[10], 0u);
    Pump();
    EXPECT_EQ(Shown(F, 90, 60), clYellow);
}

TEST_F(FormPresent, AHandlerThatSetsWidthAndHeightMakesOneRequest) {
    TForm* F = NewForm(200, 150);
    AddGrip(F, false);
    F->Show();
    Pump();
    System->ClearRequests();
    Move(F, 150, 120);
    EXPECT_EQ(System->Count("SetBounds"), 1);
    EXPECT_EQ(Window(F).Bounds().Width(), 150);
    EXPECT_EQ(Window(F).Bounds().Height(), 120);
    EXPECT_EQ(F->ClientWidth(), 150);
    EXPECT_EQ(F->ClientHeight(), 120);
    EXPECT_EQ(Shown(F, 149, 119), clNavy);

    // Outside a handler a write goes to the window at once.
    System->ClearRequests();
    F->SetWidth(140);
    EXPECT_EQ(System->Count("SetBounds"), 1);
    EXPECT_EQ(Window(F).Bounds().Width(), 140);
}

// A live-resize step: the grip's handler sizes the form and repaints it at once, the window
// reports the size and the X server exposes the resized window. The frame goes out once.
TEST_F(FormPresent, AGripStepIsPresentedOnceWithTheWindowsAnswers) {
    TForm* F = NewForm(200, 150);
    AddGrip(F, true);
    F->Show();
    Pump();
    Window(F).ClearPresents();
    System->Push({TWindowEventKind::MouseMove, F->Handle()->Id(), 150, 120});
    System->Push({TWindowEventKind::Exposed, F->Handle()->Id()});
    Pump();
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(0, 0, 150, 120)});
    EXPECT_EQ(Shown(F, 149, 119), clNavy);

    // Outside the event loop a repaint is shown at once.
    Window(F).ClearPresents();
    F->SetColor(clGreen);
    F->Repaint();
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Shown(F, 0, 0), clGreen);
}
