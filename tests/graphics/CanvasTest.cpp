/*
 * Checks copies, stretches, fills, frames and pixel access on a canvas by working out the pixel
 * each surface position must hold and comparing the surface with that. The fixture binds Canvas to
 * Target, which starts out in the colour Back, and collects in Drawn the rectangles that OnDrawn
 * reports. Calls on the canvas take canvas coordinates; adding the origin gives surface
 * coordinates, in which Target is compared and Drawn is filled. Both Target and Drawn keep their
 * contents from one draw to the next, so tests that draw repeatedly reset what they check again.
 * The last test compares the alpha byte as well, through ExactPixelsMatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"

using TestPixels::GetPixel;
using TestPixels::MakeImage;
using TestPixels::PixelsMatch;

namespace {

// A colour without alpha that the test bitmaps and brushes do not use, so a pixel that still holds
// it counts as undrawn.
constexpr uint32_t Back = 0x203040;

using PixelFn = std::function<uint32_t(int, int)>;

// F is asked row by row from the top, left to right, and its answers go to ImageFrom in that
// order. Pixel (X, Y) therefore sits at index Y * W + X.
std::unique_ptr<TBitmap> MakeBitmap(int W, int H, const PixelFn& F) {
    auto B = std::make_unique<TBitmap>();
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) Pixels.push_back(F(X, Y));
    B->SetImage(TestPixels::ImageFrom(W, H, Pixels), pf24bit);
    return B;
}

// Distinct pixels, so that a misplaced sample shows.
uint32_t Source(int X, int Y) { return 0x800000u + uint32_t(X) * 0x010900u + uint32_t(Y) * 0x21u; }

// Rounds towards minus infinity, where C++ division rounds towards zero; B must be positive.
// FloorDiv(-4, 3) is -((4 + 2) / 3) = -2, while -4 / 3 gives -1.
int64_t FloorDiv(int64_t A, int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }
// The result lies in 0 to M - 1 for negative A too: FloorMod(-4, 3) is -4 + 6 = 2. A plain % would
// give -1, which is no position in a pattern.
int64_t FloorMod(int64_t A, int64_t M) { return A - FloorDiv(A, M) * M; }

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override { Bind({0, 0}, Rect(0, 0, 24, 18)); }

    // Tests call this again to change origin or clip. It leaves Drawn and the pixels of Target
    // alone, so rectangles reported earlier stay in the list unless the test clears it.
    void Bind(TPoint Origin, const TRect& Clip) {
        Canvas.Bind(Target.View(), Origin, Clip);
        Canvas.OnDrawn = [this](const TRect& R) { Drawn.push_back(R); };
    }

    // What a draw of Src (W x H) into Dest must give: the definition of the sampling, pixel by
    // pixel, inside the clip; the background elsewhere.
    PixelFn Expected(const TRect& Dest, int W, int H, const PixelFn& Src, bool Keyed = false,
                     uint32_t Key = 0) const {
        // Origin and clip are read here and copied into the returned function, as is Dest. Bind
        // must therefore come before Expected, and a later Bind does not alter a function already
        // made.
        const TPoint O = Canvas.Origin();
        const TRect Clip = Canvas.ClipRect();
        return [=](int X, int Y) -> uint32_t {
            const TPoint P{X - O.X, Y - O.Y};
            // Besides choosing the background, this keeps the divisions below valid: a point
            // inside Dest means that its width and height are above zero and that the offsets are
            // not negative.
            if (!PtInRect(Clip, P) || !PtInRect(Dest, P)) return Back;
            // The offset within the whole of Dest is scaled, never the offset within the visible
            // part. With 5 source columns in a Dest 11 wide, offset 0 gives column 0 and offset 10
            // gives 50 / 11 = 4, the last one. The product is taken in 64 bits.
            const int SX = int(int64_t(P.X - Dest.Left) * W / Dest.Width());
            const int SY = int(int64_t(P.Y - Dest.Top) * H / Dest.Height());
            const uint32_t V = Src(SX, SY);
            return Keyed && V == Key ? Back : V;
        };
    }

    // Canvas draws through a view of this image, so the image is declared first: members are
    // destroyed in reverse order, and Target outlives Canvas.
    TPixelImage Target = MakeImage(24, 18, Back);
    TCanvas Canvas;
    std::vector<TRect> Drawn;
};

TEST_F(CanvasTest, DrawCopiesTheBitmapWhereverItLands) {
    auto Bmp = MakeBitmap(4, 3, Source);
    // Inside, across each edge, and wholly outside.
    const TPoint Places[] = {{5, 6}, {-2, -1}, {22, 16}, {-4, 2}, {30, 3}};
    for (const TPoint P : Places) {
        SCOPED_TRACE("at " + std::to_string(P.X) + ", " + std::to_string(P.Y));
        TestPixels::FillOpaque(Target, Back);
        Drawn.clear();
        Canvas.Draw(P.X, P.Y, Bmp.get());
        const TRect Dest = Bounds(P.X, P.Y, 4, 3);
        EXPECT_TRUE(PixelsMatch(Target.View(), Expected(Dest, 4, 3, Source)));
        const TRect Visible = IntersectRect(Dest, Rect(0, 0, 24, 18));
        // A bitmap that misses the surface must not be reported at all, not even as an empty
        // rectangle. At (-4, 2) the four columns end just before column 0, so this branch is taken
        // there.
        if (Visible.IsEmpty()) {
            EXPECT_TRUE(Drawn.empty());
        } else {
            // One report per draw, cut to the surface: at (-2, -1) the 4 x 3 bitmap reports (0, 0)
            // to (2, 2).
            EXPECT_EQ(Drawn, std::vector<TRect>{Visible});
        }
    }
}

TEST_F(CanvasTest, TransparentDrawLeavesKeyPixelsUndrawn) {
    // The bottom-left pixel's colour appears elsewhere too; with tmAuto it is the key.
    const uint32_t Key = 0x00FF00;
    // In the 5 x 4 bitmap the bottom-left pixel is (0, 3), and 3 % 3 is 0, so it has the key
    // colour. (0, 0), (2, 1) and (4, 2) are among the others that have it.
    auto Src = [&](int X, int Y) { return (X + Y) % 3 == 0 ? Key : Source(X, Y); };
    auto Bmp = MakeBitmap(5, 4, Src);
    Bmp->SetTransparent(true);
    Canvas.Draw(3, 2, Bmp.get());
    EXPECT_TRUE(PixelsMatch(Target.View(), Expected(Bounds(3, 2, 5, 4), 5, 4, Src, true, Key)));

    // A fixed key that is not the corner pixel.
    TestPixels::FillOpaque(Target, Back);
    // (1 + 1) % 3 is 2, so pixel (1, 1) really holds Source(1, 1). From here on the green pixels
    // are drawn like others and just this one stays out.
    Bmp->SetTransparentColor(PixelToColor(Source(1, 1)));
    Canvas.Draw(-1, -1, Bmp.get());
    EXPECT_TRUE(
        PixelsMatch(Target.View(), Expected(Bounds(-1, -1, 5, 4), 5, 4, Src, true, Source(1, 1))));

    // Not transparent: every pixel is drawn.
    TestPixels::FillOpaque(Target, Back);
    Bmp->SetTransparent(false);
    Canvas.Draw(3, 2, Bmp.get());
    EXPECT_TRUE(PixelsMatch(Target.View(), Expected(Bounds(3, 2, 5, 4), 5, 4, Src)));
}

TEST_F(CanvasTest, DrawHonoursOriginAndClip) {
    auto Bmp = MakeBitmap(6, 5, Source);
    // The clip is given in canvas coordinates. Its bottom, 20, becomes surface row 24, below the
    // 18 rows of Target, so the surface limits the drawing as well as the clip.
    Bind({7, 4}, Rect(-2, 1, 5, 20));
    for (const bool Keyed : {false, true}) {
        SCOPED_TRACE(Keyed ? "keyed" : "plain");
        TestPixels::FillOpaque(Target, Back);
        Drawn.clear();
        Bmp->SetTransparent(Keyed);
        // The first visible pixel is canvas (-2, 1), which must show source pixel (2, 2). The key
        // pixel (0, 4) falls at canvas column -4, left of the clip, so the keyed and the plain
        // pass give the same picture and the same report.
        Canvas.Draw(-4, -1, Bmp.get());
        EXPECT_TRUE(PixelsMatch(Target.View(),
                                Expected(Bounds(-4, -1, 6, 5), 6, 5, Source, Keyed, Source(0, 4))));
        // Canvas (-2, 1) to (2, 4) is visible: surface (5, 5) to (9, 8).
        EXPECT_EQ(Drawn, std::vector<TRect>{Rect(5, 5, 9, 8)});
    }
}

TEST_F(CanvasTest, StretchDrawSamplesByTheDefinition) {
    // Two pixels A and B into three columns: A A B; into five: A A A B B; five pixels into two:
    // the first and the third.
    const uint32_t A = 0x0000AA, B = 0xBB0000;
    auto Two = MakeBitmap(2, 1, [&](int X, int) { return X == 0 ? A : B; });
    Canvas.StretchDraw(Rect(0, 0, 3, 1), Two.get());
    // The single source row fills both target rows, since 0 * 1 / 2 and 1 * 1 / 2 are both 0.
    Canvas.StretchDraw(Rect(0, 1, 5, 3), Two.get());
    auto Five = MakeBitmap(5, 1, [](int X, int) { return 0x111111u * uint32_t(X + 1); });
    Canvas.StretchDraw(Rect(0, 3, 2, 4), Five.get());
    // Written out by hand, so that the sampling is also checked without the formula in Expected.
    // For five columns from two, column 2 gives 4 / 5 = 0 and column 3 gives 6 / 5 = 1.
    const std::vector<std::vector<uint32_t>> Want{{A, A, B, Back, Back},
                                                  {A, A, A, B, B},
                                                  {A, A, A, B, B},
                                                  {0x111111, 0x333333, Back, Back, Back}};
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 5; ++X)
            EXPECT_EQ(GetPixel(Target.View(), X, Y), Want[size_t(Y)][size_t(X)]) << X << ", " << Y;
}

// Clip and Dest are canvas coordinates relative to Origin; the source is a 5 x 4 bitmap in each
// case.
struct StretchCase {
    const char* Name;
    TPoint Origin;
    TRect Clip;
    TRect Dest;
};

class StretchTest : public CanvasTest, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(StretchTest, MatchesTheSamplingWithAndWithoutKey) {
    const StretchCase& C = GetParam();
    auto Bmp = MakeBitmap(5, 4, Source);
    Bind(C.Origin, C.Clip);
    for (const bool Keyed : {false, true}) {
        SCOPED_TRACE(Keyed ? "keyed" : "plain");
        TestPixels::FillOpaque(Target, Back);
        Bmp->SetTransparent(Keyed);
        // In the case "up", 11 x 10 pixels from 5 x 4, the key pixel spreads over offsets 0 to 2
        // across and 8 to 9 down, and that block must stay background. In "down", two rows sample
        // source rows 0 and 2, so the key row 3 is not met and both passes agree.
        Canvas.StretchDraw(C.Dest, Bmp.get());
        // The key is the bottom-left pixel.
        EXPECT_TRUE(
            PixelsMatch(Target.View(), Expected(C.Dest, 5, 4, Source, Keyed, Source(0, 3))));
    }
}

// The cases cover enlarging, shrinking, a Dest past one or more surface edges, one that misses the
// surface, and one whose clip, surface (3, 1) to (15, 11), lies inside the stretched area.
INSTANTIATE_TEST_SUITE_P(
    Rects, StretchTest,
    ::testing::Values(
        StretchCase{"up", {0, 0}, Rect(0, 0, 24, 18), Rect(2, 1, 13, 11)},
        StretchCase{"down", {0, 0}, Rect(0, 0, 24, 18), Rect(1, 1, 4, 3)},
        StretchCase{"wide_and_flat", {0, 0}, Rect(0, 0, 24, 18), Rect(0, 5, 23, 7)},
        StretchCase{"out_left_top", {0, 0}, Rect(0, 0, 24, 18), Rect(-9, -7, 10, 9)},
        StretchCase{"out_right_bottom", {0, 0}, Rect(0, 0, 24, 18), Rect(15, 10, 41, 33)},
        StretchCase{"over_all_sides", {0, 0}, Rect(0, 0, 24, 18), Rect(-13, -11, 37, 29)},
        StretchCase{"off_surface", {0, 0}, Rect(0, 0, 24, 18), Rect(30, 2, 40, 9)},
        StretchCase{"origin_and_clip", {6, 3}, Rect(-3, -2, 9, 8), Rect(-8, -6, 12, 10)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(CanvasTest, ClippingNeverShiftsStretchedSamples) {
    // The same stretch once wholly inside a large surface and once sticking out of a small
    // one: where both show, the pixels agree.
    auto Bmp = MakeBitmap(7, 5, Source);
    // Seven columns and five rows of Dest lie left of and above the small surface. Its pixel (0,
    // 0) is offset (7, 5) in a Dest of 27 x 19 and shows source (49 / 27, 25 / 19) = (1, 1).
    // Scaling just the visible part would start at source (0, 0).
    const TRect Dest = Rect(-7, -5, 20, 14);
    Canvas.StretchDraw(Dest, Bmp.get());
    TPixelImage Large = MakeImage(60, 40, Back);
    TCanvas Whole;
    // With origin (10, 10), Dest lands on (3, 5) to (30, 24) of the large surface, and the clip is
    // that whole surface, so nothing is cut off.
    Whole.Bind(Large.View(), {10, 10}, Rect(-10, -10, 50, 30));
    Whole.StretchDraw(Dest, Bmp.get());
    EXPECT_TRUE(PixelsMatch(Target.View(), [&](int X, int Y) {
        // The two surfaces differ by the large one's origin, hence the 10 added. Past column 19 or
        // row 13, Dest has ended and the background must remain.
        return X < 20 && Y < 14 ? GetPixel(Large.View(), X + 10, Y + 10) : Back;
    }));
}

TEST_F(CanvasTest, InvertedRectanglesDrawNothing) {
    auto Bmp = MakeBitmap(3, 3, Source);
    // Inverted across, then inverted down, then of zero width. Such rectangles are not normalised,
    // so they are neither drawn mirrored nor reported.
    Canvas.StretchDraw(Rect(10, 5, 4, 9), Bmp.get());
    Canvas.StretchDraw(Rect(4, 9, 10, 5), Bmp.get());
    Canvas.StretchDraw(Rect(4, 5, 4, 9), Bmp.get());
    Canvas.FillRect(Rect(10, 5, 4, 9));
    TCanvas Other;
    TPixelImage Src = MakeImage(8, 8, 0xFFFFFF);
    Other.Bind(Src.View(), {}, Rect(0, 0, 8, 8));
    Canvas.CopyRect(Rect(6, 6, 2, 2), &Other, Rect(0, 0, 4, 4));
    // Here the target rectangle is good and the source rectangle is the inverted one, which must
    // stop the copy just the same.
    Canvas.CopyRect(Rect(0, 0, 4, 4), &Other, Rect(4, 4, 0, 0));
    EXPECT_TRUE(PixelsMatch(Target.View(), [](int, int) { return Back; }));
    EXPECT_TRUE(Drawn.empty());
}

TEST_F(CanvasTest, CopyRectCopiesPlainOrScaledFromAnotherCanvas) {
    TPixelImage Src = MakeImage(10, 8, 0);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 10; ++X) TestPixels::PutPixel(Src.View(), X, Y, Source(X, Y));
    TCanvas Other;
    Other.Bind(Src.View(), {2, 1}, Rect(0, 0, 4, 4)); // the source's clip does not limit reading
    // Canvas (1, 1) of Other is surface (3, 2).
    auto FromOther = [&](int X, int Y) { return Source(X + 3, Y + 2); };
    // With origin (2, 1) the source rectangle is surface (3, 2) to (8, 6) of Src, 5 x 4 like the
    // target, so this copy is one to one. It reaches past the clip of Other, which ends at canvas
    // (4, 4).
    Canvas.CopyRect(Rect(4, 3, 9, 7), &Other, Rect(1, 1, 6, 5));
    EXPECT_TRUE(PixelsMatch(Target.View(), Expected(Rect(4, 3, 9, 7), 5, 4, FromOther)));

    TestPixels::FillOpaque(Target, Back);
    // The same source now fills 15 x 8 pixels: each one becomes three wide and two high.
    Canvas.CopyRect(Rect(2, 2, 17, 10), &Other, Rect(1, 1, 6, 5));
    EXPECT_TRUE(PixelsMatch(Target.View(), Expected(Rect(2, 2, 17, 10), 5, 4, FromOther)));

    // Source pixels outside the source surface are not drawn.
    TestPixels::FillOpaque(Target, Back);
    // The source rectangle is surface (7, 5) to (13, 11), but Src ends at column 9 and row 7. Just
    // the first 3 x 3 pixels exist; the rest of the target keeps its background.
    Canvas.CopyRect(Rect(0, 0, 6, 6), &Other, Rect(5, 4, 11, 10));
    EXPECT_TRUE(PixelsMatch(
        Target.View(), [&](int X, int Y) { return X < 3 && Y < 3 ? Source(X + 7, Y + 5) : Back; }));
}

TEST_F(CanvasTest, CopyRectWithinOneCanvasReadsThePixelsBeforeTheCopy) {
    for (int Y = 0; Y < 18; ++Y)
        for (int X = 0; X < 24; ++X)
            TestPixels::PutPixel(Target.View(), X, Y, OpaqueAlpha | Source(X, Y));
    // The target lies one pixel right of and below the source, and they overlap. Copying in place
    // from the top left would fail: (4, 3) reads (3, 2), which would by then hold the pixel from
    // (2, 1).
    Canvas.CopyRect(Rect(3, 2, 13, 9), &Canvas, Rect(2, 1, 12, 8));
    EXPECT_TRUE(PixelsMatch(Target.View(), [](int X, int Y) {
        return X >= 3 && X < 13 && Y >= 2 && Y < 9 ? Source(X - 1, Y - 1) : Source(X, Y);
    }));
}

TEST_F(CanvasTest, SolidFillAndFrameStayInsideTheClip) {
    Bind({3, 2}, Rect(-1, -1, 10, 8));
    Canvas.Brush()->SetColor(clRed);
    Canvas.FillRect(Rect(-100, -100, 100, 100));
    EXPECT_TRUE(PixelsMatch(Target.View(), [](int X, int Y) {
        return X >= 2 && X < 13 && Y >= 1 && Y < 10 ? 0xFF0000u : Back;
    }));
    // The huge fill is reported as the clip moved by the origin: (-1, -1) to (10, 8) plus (3, 2).
    EXPECT_EQ(Drawn, std::vector<TRect>{Rect(2, 1, 13, 10)});

    TestPixels::FillOpaque(Target, Back);
    Drawn.clear();
    Canvas.Brush()->SetColor(clBlue);
    Canvas.FrameRect(Rect(0, 0, 5, 4)); // surface (3, 2) to (8, 6)
    EXPECT_TRUE(PixelsMatch(Target.View(), [](int X, int Y) {
        const bool In = X >= 3 && X < 8 && Y >= 2 && Y < 6;
        const bool Edge = X == 3 || X == 7 || Y == 2 || Y == 5;
        return In && Edge ? 0x0000FFu : Back;
    }));
    // A frame is one report of its whole rectangle, including the inside that it leaves untouched.
    EXPECT_EQ(Drawn, std::vector<TRect>{Rect(3, 2, 8, 6)});

    TestPixels::FillOpaque(Target, Back);
    Drawn.clear();
    // SetColor turns a clear brush solid, so the style has to be set after the colour. A clear
    // brush without a bitmap neither fills nor frames, and reports nothing.
    Canvas.Brush()->SetStyle(bsClear);
    Canvas.FillRect(Rect(0, 0, 5, 4));
    Canvas.FrameRect(Rect(0, 0, 5, 4));
    EXPECT_TRUE(PixelsMatch(Target.View(), [](int, int) { return Back; }));
    EXPECT_TRUE(Drawn.empty());
}

// PW and PH are the pattern's size in pixels; Clip and Fill are canvas coordinates.
struct PatternCase {
    const char* Name;
    int PW, PH;
    TPoint Origin;
    TRect Clip, Fill;
};

class PatternTest : public CanvasTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternTest, TilesTheBrushBitmapFromTheCanvasOrigin) {
    const PatternCase& C = GetParam();
    // The pixels differ from one another: the widest pattern adds at most 8 * 0x20 = 0x100 for X,
    // which stays below the 0x2000 of one row.
    auto Pattern = MakeBitmap(
        C.PW, C.PH, [](int X, int Y) { return 0x400000u + uint32_t(X * 0x20 + Y * 0x2000); });
    Bind(C.Origin, C.Clip);
    Canvas.Brush()->SetBitmap(Pattern.get());
    Canvas.Brush()->SetStyle(bsClear); // the bitmap fills whatever the style
    Canvas.FillRect(C.Fill);
    EXPECT_TRUE(PixelsMatch(Target.View(), [&](int X, int Y) -> uint32_t {
        const TPoint P{X - C.Origin.X, Y - C.Origin.Y};
        if (!PtInRect(C.Clip, P) || !PtInRect(C.Fill, P)) return Back;
        // Tiles are counted from canvas (0, 0), not from the corner of the fill or the clip. In
        // "origin_and_clip" canvas (-2, -1) lies left of and above that point and shows pattern
        // pixel (1, 1) of the 3 x 2 pattern.
        return 0x400000u + uint32_t(FloorMod(P.X, C.PW) * 0x20 + FloorMod(P.Y, C.PH) * 0x2000);
    }));
    // However many tiles are laid, one rectangle is reported. For "pattern_wider_than_fill" the
    // fill moves to surface (1, -1) to (6, 13), and the surface cuts it to (1, 0) to (6, 13).
    const TRect Visible = IntersectRect(IntersectRect(OffsetRect(C.Fill, C.Origin.X, C.Origin.Y),
                                                      OffsetRect(C.Clip, C.Origin.X, C.Origin.Y)),
                                        Rect(0, 0, 24, 18));
    EXPECT_EQ(Drawn, std::vector<TRect>{Visible});
}

INSTANTIATE_TEST_SUITE_P(
    Fills, PatternTest,
    ::testing::Values(
        PatternCase{"from_zero", 3, 2, {0, 0}, Rect(0, 0, 24, 18), Rect(1, 1, 20, 15)},
        PatternCase{"origin_and_clip", 3, 2, {5, 4}, Rect(-2, -1, 12, 9), Rect(-10, -10, 100, 100)},
        PatternCase{
            "pattern_taller_than_fill", 5, 7, {0, 0}, Rect(0, 0, 24, 18), Rect(2, 3, 19, 6)},
        PatternCase{
            "pattern_wider_than_fill", 9, 4, {-6, -3}, Rect(0, 0, 40, 40), Rect(7, 2, 12, 16)},
        PatternCase{"one_pixel_pattern", 1, 1, {2, 2}, Rect(0, 0, 24, 18), Rect(-5, -5, 50, 50)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(CanvasTest, AnEmptyBrushBitmapFillsSolid) {
    TBitmap Empty;
    // A bitmap without pixels has no size to tile by, so the fill has to fall back to the brush
    // colour.
    Canvas.Brush()->SetBitmap(&Empty);
    Canvas.Brush()->SetColor(clLime);
    Canvas.FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(GetPixel(Target.View(), 1, 1), 0x00FF00u);
}

TEST_F(CanvasTest, NoOperationDrawsOutsideTheClipAndOnDrawnCoversEveryChange) {
    Bind({4, 3}, Rect(1, 2, 11, 9)); // surface (5, 5) to (15, 12)
    const TRect SurfaceClip = Rect(5, 5, 15, 12);
    auto Bmp = MakeBitmap(6, 6, Source);
    TPixelImage Other = MakeImage(30, 30, 0x999999);
    TCanvas OtherCanvas;
    OtherCanvas.Bind(Other.View(), {}, Rect(0, 0, 30, 30));
    auto Pattern = MakeBitmap(2, 3, Source);
    // The operations run in this order on one canvas and share its brush, so each must leave the
    // brush as the next one needs it.
    const std::vector<std::pair<std::string, std::function<void()>>> Operations{
        {"Draw", [&] { Canvas.Draw(-3, -3, Bmp.get()); }},
        {"StretchDraw", [&] { Canvas.StretchDraw(Rect(-50, -40, 60, 70), Bmp.get()); }},
        {"CopyRect",
         [&] { Canvas.CopyRect(Rect(-20, -20, 40, 40), &OtherCanvas, Rect(0, 0, 30, 30)); }},
        {"FillRect", [&] { Canvas.FillRect(Rect(-99, -99, 99, 99)); }},
        {"PatternFill",
         [&] {
             Canvas.Brush()->SetBitmap(Pattern.get());
             Canvas.FillRect(Rect(-99, -99, 99, 99));
             // Without this the later FrameRect and TextRect would run with the pattern still set.
             Canvas.Brush()->SetBitmap(nullptr);
         }},
        {"FrameRect", [&] { Canvas.FrameRect(Rect(2, 0, 14, 10)); }},
        {"SetPixel",
         [&] {
             Canvas.SetPixel(0, 0, clWhite);
             // The call before this one lies outside the clip and draws nothing; this one, at
             // surface (7, 7), makes the change that is asked for below.
             Canvas.SetPixel(3, 4, clWhite);
         }},
        {"TextRect", [&] { Canvas.TextRect(Rect(-30, -30, 80, 80), -5, 0, "WWWWWWW"); }},
    };
    Canvas.Brush()->SetColor(clFuchsia);
    for (const auto& [Name, Run] : Operations) {
        SCOPED_TRACE(Name);
        TestPixels::FillOpaque(Target, Back);
        Drawn.clear();
        Run();
        TRect Covered;
        for (const TRect& R : Drawn) {
            EXPECT_EQ(IntersectRect(R, SurfaceClip), R) << "reported outside the clip";
            // Covered grows to the box around the reports, so a pixel between two reported
            // rectangles also counts as covered.
            Covered = UnionRect(Covered, R);
        }
        bool Changed = false;
        for (int Y = 0; Y < 18; ++Y)
            for (int X = 0; X < 24; ++X) {
                if (GetPixel(Target.View(), X, Y) == Back) continue;
                Changed = true;
                // A failed ASSERT leaves the whole test, so one stray pixel gives one message and
                // the remaining operations are not run.
                ASSERT_TRUE(PtInRect(SurfaceClip, {X, Y})) << "drawn at " << X << ", " << Y;
                ASSERT_TRUE(PtInRect(Covered, {X, Y})) << "not reported: " << X << ", " << Y;
            }
        // An operation that drew nothing would pass the checks above, having no changed pixel to
        // look at.
        EXPECT_TRUE(Changed) << "nothing drawn";
    }
}

TEST_F(CanvasTest, PixelsReadAnywhereOnTheSurfaceAndWriteOnlyInsideTheClip) {
    Bind({2, 1}, Rect(0, 0, 3, 3));
    Canvas.SetPixel(1, 1, clRed);
    // This point is surface (7, 6), which exists, so it is the clip alone that stops the write.
    Canvas.SetPixel(5, 5, clRed); // outside the clip
    Canvas.SetPixel(-3, 0, clRed);
    EXPECT_EQ(GetPixel(Target.View(), 3, 2), 0xFF0000u);
    EXPECT_EQ(Canvas.Pixel(1, 1), clRed);
    EXPECT_EQ(Canvas.Pixel(5, 5), PixelToColor(Back));
    EXPECT_EQ(Canvas.Pixel(-2, -1), PixelToColor(Back)); // surface (0, 0), outside the clip
    EXPECT_EQ(Canvas.Pixel(-3, 0), clNone);              // surface (-1, 1)
    // Surface column 24, the first past the right edge; the next line asks for row 18, the first
    // below the bottom.
    EXPECT_EQ(Canvas.Pixel(22, 0), clNone);
    EXPECT_EQ(Canvas.Pixel(0, 17), clNone);
    EXPECT_EQ(Drawn, std::vector<TRect>{Rect(3, 2, 4, 3)});
    EXPECT_TRUE(PixelsMatch(Target.View(),
                            [](int X, int Y) { return X == 3 && Y == 2 ? 0xFF0000u : Back; }));
}

TEST_F(CanvasTest, TheClipOnlyNarrows) {
    Canvas.IntersectClip(Rect(2, 2, 10, 10));
    // A larger rectangle must not win back what the first call cut off.
    Canvas.IntersectClip(Rect(0, 0, 30, 30));
    EXPECT_EQ(Canvas.ClipRect(), Rect(2, 2, 10, 10));
    Canvas.IntersectClip(Rect(5, 0, 30, 6));
    EXPECT_EQ(Canvas.ClipRect(), Rect(5, 2, 10, 6));
    Canvas.Brush()->SetColor(clWhite);
    Canvas.FillRect(Rect(0, 0, 24, 18));
    EXPECT_TRUE(PixelsMatch(Target.View(), [](int X, int Y) {
        return X >= 5 && X < 10 && Y >= 2 && Y < 6 ? 0xFFFFFFu : Back;
    }));
}

// Without Bind there is no surface. Each call has to return quietly, and a read gives clNone, as
// it does for a point outside a bound surface.
TEST(CanvasUnbound, DrawsNothingAndReadsNone) {
    TCanvas C;
    int Calls = 0;
    C.OnDrawn = [&](const TRect&) { ++Calls; };
    auto Bmp = MakeBitmap(2, 2, Source);
    C.FillRect(Rect(0, 0, 10, 10));
    C.Draw(0, 0, Bmp.get());
    C.StretchDraw(Rect(0, 0, 5, 5), Bmp.get());
    C.TextOut(0, 0, "x");
    C.SetPixel(0, 0, clRed);
    EXPECT_EQ(C.Pixel(0, 0), clNone);
    EXPECT_EQ(Calls, 0);
}

} // namespace

// What is drawn is premultiplied ARGB: a source pixel with alpha a (straight, from the draw's
// alpha bytes) laid over the target gives each channel, alpha too, round(s * a / 255 +
// d * (255 - a) / 255), with the source's own alpha taken as 0xFF: opaque over opaque pixels, and
// over a transparent target (0) the colour premultiplied by a. Whole pixels are written opaque
// whatever the source's top byte holds.
TEST(CanvasPremultiplied, BlendsLayStraightColourOverPremultipliedPixels) {
    // Both ends of the range, their neighbours and values between, one for each column, so that
    // rounding errors near 0 and 255 show.
    const uint8_t Alphas[] = {0, 1, 64, 128, 200, 254, 255};
    const int W = int(sizeof Alphas);
    const uint32_t Colour = 0x00FF8040; // the source's top byte is no alpha of the draw's
    TPixelImage Source(W, 1);
    Source.Fill(Colour);
    std::vector<uint8_t> Alpha(Alphas, Alphas + W);
    // Row 0 transparent, row 1 opaque, row 2 half-covered already (premultiplied 50% grey).
    const uint32_t Under[3] = {0x00000000, 0xFF102030, 0x80404040};
    TPixelImage Target(W, 3);
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < W; ++X) Target.Row(Y)[X] = Under[Y];
    TCanvas Canvas;
    Canvas.Bind(Target.View(), {}, Rect(0, 0, W, 3));
    TDrawMode Mode;
    Mode.Alpha = Alpha.data();
    // One source row and its alpha bytes are laid over each of the three rows in turn. Mode holds
    // a plain pointer, so Alpha must stay alive and unmoved until the last draw.
    for (int Y = 0; Y < 3; ++Y)
        Canvas.DrawPixels(Rect(0, Y, W, Y + 1), Source.View(), Rect(0, 0, W, 1), Mode);
    EXPECT_TRUE(TestPixels::ExactPixelsMatch(Target.View(), [&](int X, int Y) -> uint32_t {
        const uint32_t A = Alphas[X], S = Colour | 0xFF000000, D = Under[Y];
        if (A == 0) return D;
        uint32_t Out = 0;
        // Shift 24 is the alpha channel, which follows the same formula. Row 2 at alpha 128: alpha
        // (255 * 128 + 128 * 127) / 255 rounds to 192, and the whole pixel is 0xC0A06040.
        for (int Shift = 0; Shift <= 24; Shift += 8) {
            const double V =
                (((S >> Shift) & 0xFF) * A + ((D >> Shift) & 0xFF) * (255 - A)) / 255.0;
            Out |= uint32_t(std::lround(V)) << Shift;
        }
        return Out;
    }));
    // Row 0: 0x40 blue at alpha 64 is 0x10, the alpha 64.
    EXPECT_EQ(Target.Row(0)[2], 0x40402010u);

    // Plain, keyed and stretched copies, fills and single pixels write alpha 0xFF.
    TPixelImage Plain(4, 1);
    // The top bytes run from 0 to 3, and the largest colour, 4 * 0x123456, does not carry into
    // them. A copy that kept the top byte would therefore fail the exact comparison.
    for (int X = 0; X < 4; ++X) Plain.Row(0)[X] = uint32_t(X) << 24 | 0x123456u * uint32_t(X + 1);
    // Never filled, so the zeros expected below also require a new image to start out transparent.
    TPixelImage Out(8, 5);
    TCanvas C;
    C.Bind(Out.View(), {}, Rect(0, 0, 8, 5));
    C.DrawPixels(Rect(0, 0, 4, 1), Plain.View(), Rect(0, 0, 4, 1));
    TDrawMode Keyed;
    Keyed.Keyed = true;
    Keyed.Key = 0x123456; // pixel 0, whose top byte is 0, stays undrawn
    C.DrawPixels(Rect(0, 1, 4, 2), Plain.View(), Rect(0, 0, 4, 1), Keyed);
    C.DrawPixels(Rect(0, 2, 8, 3), Plain.View(), Rect(0, 0, 4, 1));
    C.Brush()->SetColor(clRed);
    C.FillRect(Rect(0, 3, 8, 4));
    C.SetPixel(7, 4, clLime);
    EXPECT_TRUE(TestPixels::ExactPixelsMatch(Out.View(), [&](int X, int Y) -> uint32_t {
        // Row 2 stretches four pixels to eight, so columns 0 and 1 both show pixel 0, and 6 and 7
        // show pixel 3.
        const uint32_t P = 0xFF000000u | (0x123456u * uint32_t((Y == 2 ? X / 2 : X) + 1));
        switch (Y) {
        case 0:
            return X < 4 ? P : 0;
        case 1:
            return X >= 1 && X < 4 ? P : 0;
        case 2:
            return P;
        case 3:
            return 0xFFFF0000u;
        default:
            return X == 7 ? 0xFF00FF00u : 0;
        }
    }));
}
