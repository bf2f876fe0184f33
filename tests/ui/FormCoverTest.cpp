// What a paint leaves to what lies beneath it: a form and a windowed control fill with their colour
// only what their children do not say they cover, and the rest of the picture is as before.
#include "ui/HeadlessFixture.h"

#include <set>
#include <utility>

#include "TestPixels.h"
#include "ui/GraphicControl.h"
#include "ui/PaintAreas.h"
#include "ui/WinControl.h"

namespace {
constexpr TColor Poison = static_cast<TColor>(0x563412);

// Paints the left half of itself in its colour and says it covers that half.
class THalfCover : public TGraphicControl {
public:
    explicit THalfCover(TComponent* Owner) : TGraphicControl(Owner) {}
    void PaintCovers(std::vector<TRect>& Areas) override {
        Areas.push_back(Rect(0, 0, Width() / 2, Height()));
    }

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(Rect(0, 0, Width() / 2, Height()));
    }
};

// The pixels of a set of rectangles, each counted once; and whether any two overlap.
std::set<std::pair<int, int>> PixelsOf(const std::vector<TRect>& Rects, bool& Overlap) {
    std::set<std::pair<int, int>> Out;
    Overlap = false;
    for (const TRect& R : Rects)
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) Overlap |= !Out.insert({X, Y}).second;
    return Out;
}
} // namespace

TEST(PaintAreas, SubtractRectsLeavesExactlyThePixelsNoCutCovers) {
    const TRect Area = Rect(2, 3, 30, 25);
    const std::vector<std::vector<TRect>> Cases = {
        {},
        {Rect(0, 0, 40, 40)},
        {Rect(5, 5, 10, 10)},
        {Rect(5, 5, 10, 10), Rect(8, 8, 20, 12), Rect(0, 20, 50, 22)},
        {Rect(2, 3, 30, 4), Rect(2, 24, 30, 25), Rect(2, 3, 3, 25), Rect(29, 3, 30, 25)},
        {Rect(10, 0, 12, 40), Rect(20, 0, 22, 40), Rect(11, 10, 21, 11)},
        {Rect(40, 40, 50, 50), Rect(12, 12, 12, 20), Rect(15, 15, 10, 20)}, // outside, empty
    };
    for (size_t I = 0; I < Cases.size(); ++I) {
        SCOPED_TRACE("case " + std::to_string(I));
        bool Overlap = false;
        const auto Left = PixelsOf(SubtractRects(Area, Cases[I]), Overlap);
        EXPECT_FALSE(Overlap);
        bool Ignored = false;
        const auto Cut = PixelsOf(Cases[I], Ignored);
        std::set<std::pair<int, int>> Want;
        for (int Y = Area.Top; Y < Area.Bottom; ++Y)
            for (int X = Area.Left; X < Area.Right; ++X)
                if (!Cut.count({X, Y})) Want.insert({X, Y});
        EXPECT_EQ(Left, Want);
    }
    // Rows with the same parts are one band: a hole in the middle leaves four rectangles.
    EXPECT_EQ(SubtractRects(Rect(0, 0, 10, 10), {Rect(3, 3, 6, 6)}).size(), 4u);
}

using FormCover = HeadlessTest;

TEST_F(FormCover, TheFormFillsOnlyWhatItsControlsLeaveAndThePictureIsAsBefore) {
    TForm* F = NewForm(80, 60, clNavy);
    // A windowed control fills itself; a control inside it covers half of itself.
    auto* Panel = new TWinControl(F);
    Panel->SetParent(F);
    Panel->SetBounds(10, 10, 50, 40);
    Panel->SetColor(clYellow);
    auto* Half = new THalfCover(F);
    Half->SetParent(Panel);
    Half->SetBounds(4, 4, 20, 10);
    Half->SetColor(clLime);
    // On the form, a half cover that reaches out of the client.
    auto* Edge = new THalfCover(F);
    Edge->SetParent(F);
    Edge->SetBounds(70, 50, 30, 20);
    Edge->SetColor(clGreen);
    F->Show();
    Pump();
    // Every pixel held something else before: each one is painted by the cycle.
    TCanvas* C = F->Canvas();
    C->Brush()->SetColor(Poison);
    C->FillRect(F->ClientRect());
    F->Repaint();
    auto Expected = [&](int X, int Y) -> TColor {
        if (PtInRect(Rect(14, 14, 24, 24), {X, Y})) return clLime;
        if (PtInRect(Rect(10, 10, 60, 50), {X, Y})) return clYellow;
        if (PtInRect(Rect(70, 50, 85, 70), {X, Y})) return clGreen;
        return clNavy;
    };
    for (int Y = 0; Y < 60; ++Y)
        for (int X = 0; X < 80; ++X)
            ASSERT_EQ(Shown(F, X, Y), ColorToRGB(Expected(X, Y))) << X << "," << Y;
}
