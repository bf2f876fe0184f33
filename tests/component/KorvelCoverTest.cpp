// The form fills with its colour only what the skin leaves: the pixels come out as when the form's
// colour went everywhere first, and the form's colour shows exactly where no layer of the skin
// draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KorvelFixture.h"
#include "ui/PaintAreas.h"

namespace {
constexpr TColor Poison = static_cast<TColor>(0x563412);

struct TCoverCase {
    std::string Name;
    std::function<void(TKorvel*)> Skin;
    // The least and the most of the client that the form is to fill with its colour: at least
    // what no layer draws, at most that and what the skin's cover leaves out to stay cheap.
    int64_t MinFilled, MaxFilled;
};

// A bitmap of one colour with rectangles of another.
std::unique_ptr<TBitmap> WithRects(int W, int H, TColor Color, const std::vector<TRect>& Rects,
                                   TColor RectColor) {
    auto B = SolidBitmap(W, H, Color);
    B->Canvas()->Brush()->SetColor(RectColor);
    for (const TRect& R : Rects) B->Canvas()->FillRect(R);
    return B;
}

void Put(TKorvel* K, TSkinPiece Piece, std::unique_ptr<TBitmap> B) {
    K->PictImage()->Picture(Piece)->Assign(B.get());
}

class KorvelCover : public KorvelTest, public ::testing::WithParamInterface<TCoverCase> {
protected:
    // The pixels of a paint cycle over a buffer that held Poison everywhere, and the same
    // buffer painted as every pixel used to be: all of it in the form's colour, then the skin.
    void PaintBoth(std::vector<uint32_t>& Cycle, std::vector<uint32_t>& Twice) {
        TCanvas* C = Form->Canvas();
        C->Brush()->SetColor(Poison);
        C->FillRect(Form->ClientRect());
        Form->Invalidate();
        Settle();
        Cycle = Snapshot();
        C = Form->Canvas();
        C->Brush()->SetColor(Form->Color());
        C->FillRect(Form->ClientRect());
        K->Paint();
        Twice = Snapshot();
    }
};

TEST_P(KorvelCover, TheFormFillsOnlyWhatTheSkinLeavesAndEveryPixelIsAsBefore) {
    const TCoverCase& Case = GetParam();
    K->SetACaption("");
    K->SetATranspColor(clLime);
    K->SetATypeSkin(tsPicture);
    Case.Skin(K);
    Show();
    std::vector<uint32_t> Cycle, Twice;
    PaintBoth(Cycle, Twice);
    ASSERT_EQ(Cycle.size(), Twice.size());
    for (size_t I = 0; I < Cycle.size(); ++I)
        ASSERT_EQ(Cycle[I] & 0xFFFFFF, Twice[I] & 0xFFFFFF)
            << "first difference at (" << I % 800 << ", " << I / 800 << ")";
    int64_t Filled = 0;
    std::vector<TRect> Covers;
    K->PaintCovers(Covers);
    for (const TRect& R : SubtractRects(Form->ClientRect(), Covers))
        Filled += int64_t{R.Width()} * R.Height();
    EXPECT_GE(Filled, Case.MinFilled);
    EXPECT_LE(Filled, Case.MaxFilled);
}

// Corners of 50 x 50 at the four corners of the 800 x 600 client.
void Corners(TKorvel* K, const std::vector<TRect>& Holes = {}) {
    for (TSkinPiece P : {spLeftTop, spRightTop, spLeftDown, spRightDown})
        Put(K, P, WithRects(50, 50, clNavy, Holes, clLime));
}

const TCoverCase CoverCases[] = {
    {"ATiledBackgroundCoversAllItsKeyPixelsIncluded",
     [](TKorvel* K) {
         Put(K, spBackground, WithRects(16, 16, clBlue, {Rect(3, 3, 6, 6)}, clLime));
         Corners(K, {Rect(0, 0, 10, 10)});
     },
     0, 0},
    {"TheGradientCoversAll",
     [](TKorvel* K) {
         K->SetABackStyle(bsGradient);
         Corners(K, {Rect(0, 0, 10, 10)});
     },
     0, 0},
    {"ABackgroundDrawnOnceLeavesTheBandBelowIt",
     [](TKorvel* K) {
         K->SetABackStyle(bsDraw);
         Put(K, spBackground, SolidBitmap(800, 500, clBlue));
     },
     800 * 100, 800 * 100},
    {"ABackgroundDrawnOnceLeavesItsKeyPixels",
     [](TKorvel* K) {
         K->SetABackStyle(bsDraw);
         Put(K, spBackground, WithRects(800, 600, clBlue, {Rect(100, 200, 140, 230)}, clLime));
     },
     40 * 30, 140 * 30},
    {"NoSkinLeavesEverything", [](TKorvel* K) { K->SetATypeSkin(tsNone); }, 800 * 600, 800 * 600},
    {"MissingPiecesLeaveTheirPlaces", [](TKorvel* K) { Corners(K); }, 800 * 600 - 4 * 2500,
     800 * 600 - 4 * 2500},
    {"PiecesLeaveTheirKeyPixels",
     [](TKorvel* K) {
         // Whole rows and columns of key pixels at the corners' outer edges: a rounded window.
         Corners(K, {Rect(0, 0, 50, 4), Rect(0, 0, 4, 50), Rect(20, 20, 22, 22)});
         // Edges whole, and one with a key pixel, which the form fills under all of it.
         Put(K, spCenterTop, SolidBitmap(4, 50, clGreen));
         Put(K, spCenterDown, SolidBitmap(4, 50, clGreen));
         Put(K, spCenterLeft, WithRects(50, 4, clGreen, {Rect(10, 1, 11, 2)}, clLime));
     },
     // What no piece draws: the middle, the right edge's place, the left edge's key column
     // stretched over its 500 rows (125 of them) and the corners' key pixels; at most the whole
     // left edge and a few pixels beside each corner's key pixels more.
     700 * 500 + 50 * 500 + 125 + 4 * 388,
     700 * 500 + 50 * 500 + 125 + 4 * 388 + 50 * 500 + 4 * 40},
    {"APictureOfTheWholeWindowLeavesOnlyItsKeyedMargin",
     [](TKorvel* K) {
         Put(K, spLeftTop,
             WithRects(800, 600, clTeal,
                       {Rect(0, 0, 800, 5), Rect(0, 595, 800, 600), Rect(0, 0, 6, 600),
                        Rect(794, 0, 800, 600)},
                       clLime));
     },
     800 * 600 - 788 * 590, 800 * 600 - 788 * 590},
};

INSTANTIATE_TEST_SUITE_P(Cases, KorvelCover, ::testing::ValuesIn(CoverCases),
                         [](const auto& Info) { return Info.param.Name; });
} // namespace
