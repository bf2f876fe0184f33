// What a form hands its window: pixels that did not change stay home.
#include "ui/HeadlessFixture.h"

#include <vector>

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
