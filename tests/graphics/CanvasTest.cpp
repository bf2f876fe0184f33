#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"

using TestPixels::GetPixel;
using TestPixels::MakeSurface;
using TestPixels::PixelsMatch;

namespace {

constexpr uint32_t Back = 0x203040;

using PixelFn = std::function<uint32_t(int, int)>;

std::unique_ptr<TBitmap> MakeBitmap(int W, int H, const PixelFn& F) {
    auto B = std::make_unique<TBitmap>();
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) Pixels.push_back(F(X, Y));
    B->SetImage(TestPixels::SurfaceFrom(W, H, Pixels), pf24bit);
    return B;
}

// Distinct pixels, so that a misplaced sample shows.
uint32_t Source(int X, int Y) { return 0x800000u + uint32_t(X) * 0x010900u + uint32_t(Y) * 0x21u; }

int64_t FloorDiv(int64_t A, int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }
int64_t FloorMod(int64_t A, int64_t M) { return A - FloorDiv(A, M) * M; }

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override { Bind({0, 0}, Rect(0, 0, 24, 18)); }

    void Bind(TPoint Origin, const TRect& Clip) {
        Canvas.Bind(Target.get(), Origin, Clip);
        Canvas.OnDrawn = [this](const TRect& R) { Drawn.push_back(R); };
    }

    // What a draw of Src (W x H) into Dest must give: the definition of the sampling, pixel by
    // pixel, inside the clip; the background elsewhere.
    PixelFn Expected(const TRect& Dest, int W, int H, const PixelFn& Src, bool Keyed = false,
                     uint32_t Key = 0) const {
        const TPoint O = Canvas.Origin();
        const TRect Clip = Canvas.ClipRect();
        return [=](int X, int Y) -> uint32_t {
            const TPoint P{X - O.X, Y - O.Y};
            if (!PtInRect(Clip, P) || !PtInRect(Dest, P)) return Back;
            const int SX = int(int64_t(P.X - Dest.Left) * W / Dest.Width());
            const int SY = int(int64_t(P.Y - Dest.Top) * H / Dest.Height());
            const uint32_t V = Src(SX, SY);
            return Keyed && V == Key ? Back : V;
        };
    }

    SurfacePtr Target = MakeSurface(24, 18, Back);
    TCanvas Canvas;
    std::vector<TRect> Drawn;
};

TEST_F(CanvasTest, DrawCopiesTheBitmapWhereverItLands) {
    auto Bmp = MakeBitmap(4, 3, Source);
    // Inside, across each edge, and wholly outside.
    const TPoint Places[] = {{5, 6}, {-2, -1}, {22, 16}, {-4, 2}, {30, 3}};
    for (const TPoint P : Places) {
        SCOPED_TRACE("at " + std::to_string(P.X) + ", " + std::to_string(P.Y));
        SDL_FillRect(Target.get(), nullptr, Back);
        Drawn.clear();
        Canvas.Draw(P.X, P.Y, Bmp.get());
        const TRect Dest = Bounds(P.X, P.Y, 4, 3);
        EXPECT_TRUE(PixelsMatch(Target.get(), Expected(Dest, 4, 3, Source)));
        const TRect Visible = IntersectRect(Dest, Rect(0, 0, 24, 18));
        if (Visible.IsEmpty()) {
            EXPECT_TRUE(Drawn.empty());
        } else {
            EXPECT_EQ(Drawn, std::vector<TRect>{Visible});
        }
    }
}

TEST_F(CanvasTest, TransparentDrawLeavesKeyPixelsUndrawn) {
    // The bottom-left pixel's colour appears elsewhere too; with tmAuto it is the key.
    const uint32_t Key = 0x00FF00;
    auto Src = [&](int X, int Y) { return (X + Y) % 3 == 0 ? Key : Source(X, Y); };
    auto Bmp = MakeBitmap(5, 4, Src);
    Bmp->SetTransparent(true);
    Canvas.Draw(3, 2, Bmp.get());
    EXPECT_TRUE(PixelsMatch(Target.get(), Expected(Bounds(3, 2, 5, 4), 5, 4, Src, true, Key)));

    // A fixed key that is not the corner pixel.
    SDL_FillRect(Target.get(), nullptr, Back);
    Bmp->SetTransparentColor(PixelToColor(Source(1, 1)));
    Canvas.Draw(-1, -1, Bmp.get());
    EXPECT_TRUE(
        PixelsMatch(Target.get(), Expected(Bounds(-1, -1, 5, 4), 5, 4, Src, true, Source(1, 1))));

    // Not transparent: every pixel is drawn.
    SDL_FillRect(Target.get(), nullptr, Back);
    Bmp->SetTransparent(false);
    Canvas.Draw(3, 2, Bmp.get());
    EXPECT_TRUE(PixelsMatch(Target.get(), Expected(Bounds(3, 2, 5, 4), 5, 4, Src)));
}

TEST_F(CanvasTest, DrawHonoursOriginAndClip) {
    auto Bmp = MakeBitmap(6, 5, Source);
    Bind({7, 4}, Rect(-2, 1, 5, 20));
    for (const bool Keyed : {false, true}) {
        SCOPED_TRACE(Keyed ? "keyed" : "plain");
        SDL_FillRect(Target.get(), nullptr, Back);
        Drawn.clear();
        Bmp->SetTransparent(Keyed);
        Canvas.Draw(-4, -1, Bmp.get());
        EXPECT_TRUE(PixelsMatch(Target.get(),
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
    Canvas.StretchDraw(Rect(0, 1, 5, 3), Two.get());
    auto Five = MakeBitmap(5, 1, [](int X, int) { return 0x111111u * uint32_t(X + 1); });
    Canvas.StretchDraw(Rect(0, 3, 2, 4), Five.get());
    const std::vector<std::vector<uint32_t>> Want{{A, A, B, Back, Back},
                                                  {A, A, A, B, B},
                                                  {A, A, A, B, B},
                                                  {0x111111, 0x333333, Back, Back, Back}};
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 5; ++X)
            EXPECT_EQ(GetPixel(Target.get(), X, Y), Want[size_t(Y)][size_t(X)]) << X << ", " << Y;
}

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
        SDL_FillRect(Target.get(), nullptr, Back);
        Bmp->SetTransparent(Keyed);
        Canvas.StretchDraw(C.Dest, Bmp.get());
        // The key is the bottom-left pixel.
        EXPECT_TRUE(PixelsMatch(Target.get(), Expected(C.Dest, 5, 4, Source, Keyed, Source(0, 3))));
    }
}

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
    const TRect Dest = Rect(-7, -5, 20, 14);
    Canvas.StretchDraw(Dest, Bmp.get());
    SurfacePtr Large = MakeSurface(60, 40, Back);
    TCanvas Whole;
    Whole.Bind(Large.get(), {10, 10}, Rect(-10, -10, 50, 30));
    Whole.StretchDraw(Dest, Bmp.get());
    EXPECT_TRUE(PixelsMatch(Target.get(), [&](int X, int Y) {
        return X < 20 && Y < 14 ? GetPixel(Large.get(), X + 10, Y + 10) : Back;
    }));
}

TEST_F(CanvasTest, InvertedRectanglesDrawNothing) {
    auto Bmp = MakeBitmap(3, 3, Source);
    Canvas.StretchDraw(Rect(10, 5, 4, 9), Bmp.get());
    Canvas.StretchDraw(Rect(4, 9, 10, 5), Bmp.get());
    Canvas.StretchDraw(Rect(4, 5, 4, 9), Bmp.get());
    Canvas.FillRect(Rect(10, 5, 4, 9));
    TCanvas Other;
    SurfacePtr Src = MakeSurface(8, 8, 0xFFFFFF);
    Other.Bind(Src.get(), {}, Rect(0, 0, 8, 8));
    Canvas.CopyRect(Rect(6, 6, 2, 2), &Other, Rect(0, 0, 4, 4));
    Canvas.CopyRect(Rect(0, 0, 4, 4), &Other, Rect(4, 4, 0, 0));
    EXPECT_TRUE(PixelsMatch(Target.get(), [](int, int) { return Back; }));
    EXPECT_TRUE(Drawn.empty());
}

TEST_F(CanvasTest, CopyRectCopiesPlainOrScaledFromAnotherCanvas) {
    SurfacePtr Src = MakeSurface(10, 8, 0);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 10; ++X) TestPixels::PutPixel(Src.get(), X, Y, Source(X, Y));
    TCanvas Other;
    Other.Bind(Src.get(), {2, 1}, Rect(0, 0, 4, 4)); // the source's clip does not limit reading
    // Canvas (1, 1) of Other is surface (3, 2).
    auto FromOther = [&](int X, int Y) { return Source(X + 3, Y + 2); };
    Canvas.CopyRect(Rect(4, 3, 9, 7), &Other, Rect(1, 1, 6, 5));
    EXPECT_TRUE(PixelsMatch(Target.get(), Expected(Rect(4, 3, 9, 7), 5, 4, FromOther)));

    SDL_FillRect(Target.get(), nullptr, Back);
    Canvas.CopyRect(Rect(2, 2, 17, 10), &Other, Rect(1, 1, 6, 5));
    EXPECT_TRUE(PixelsMatch(Target.get(), Expected(Rect(2, 2, 17, 10), 5, 4, FromOther)));

    // Source pixels outside the source surface are not drawn.
    SDL_FillRect(Target.get(), nullptr, Back);
    Canvas.CopyRect(Rect(0, 0, 6, 6), &Other, Rect(5, 4, 11, 10));
    EXPECT_TRUE(PixelsMatch(
        Target.get(), [&](int X, int Y) { return X < 3 && Y < 3 ? Source(X + 7, Y + 5) : Back; }));
}

TEST_F(CanvasTest, CopyRectWithinOneCanvasReadsThePixelsBeforeTheCopy) {
    for (int Y = 0; Y < 18; ++Y)
        for (int X = 0; X < 24; ++X) TestPixels::PutPixel(Target.get(), X, Y, Source(X, Y));
    Canvas.CopyRect(Rect(3, 2, 13, 9), &Canvas, Rect(2, 1, 12, 8));
    EXPECT_TRUE(PixelsMatch(Target.get(), [](int X, int Y) {
        return X >= 3 && X < 13 && Y >= 2 && Y < 9 ? Source(X - 1, Y - 1) : Source(X, Y);
    }));
}

TEST_F(CanvasTest, SolidFillAndFrameStayInsideTheClip) {
    Bind({3, 2}, Rect(-1, -1, 10, 8));
    Canvas.Brush()->SetColor(clRed);
    Canvas.FillRect(Rect(-100, -100, 100, 100));
    EXPECT_TRUE(PixelsMatch(Target.get(), [](int X, int Y) {
        return X >= 2 && X < 13 && Y >= 1 && Y < 10 ? 0xFF0000u : Back;
    }));
    EXPECT_EQ(Drawn, std::vector<TRect>{Rect(2, 1, 13, 10)});

    SDL_FillRect(Target.get(), nullptr, Back);
    Drawn.clear();
    Canvas.Brush()->SetColor(clBlue);
    Canvas.FrameRect(Rect(0, 0, 5, 4)); // surface (3, 2) to (8, 6)
    EXPECT_TRUE(PixelsMatch(Target.get(), [](int X, int Y) {
        const bool In = X >= 3 && X < 8 && Y >= 2 && Y < 6;
        const bool Edge = X == 3 || X == 7 || Y == 2 || Y == 5;
        return In && Edge ? 0x0000FFu : Back;
    }));
    EXPECT_EQ(Drawn, std::vector<TRect>{Rect(3, 2, 8, 6)});

    SDL_FillRect(Target.get(), nullptr, Back);
    Drawn.clear();
    Canvas.Brush()->SetStyle(bsClear);
    Canvas.FillRect(Rect(0, 0, 5, 4));
    Canvas.FrameRect(Rect(0, 0, 5, 4));
    EXPECT_TRUE(PixelsMatch(Target.get(), [](int, int) { return Back; }));
    EXPECT_TRUE(Drawn.empty());
}

struct PatternCase {
    const char* Name;
    int PW, PH;
    TPoint Origin;
    TRect Clip, Fill;
};

class PatternTest : public CanvasTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternTest, TilesTheBrushBitmapFromTheCanvasOrigin) {
    const PatternCase& C = GetParam();
    auto Pattern = MakeBitmap(
        C.PW, C.PH, [](int X, int Y) { return 0x400000u + uint32_t(X * 0x20 + Y * 0x2000); });
    Bind(C.Origin, C.Clip);
    Canvas.Brush()->SetBitmap(Pattern.get());
    Canvas.Brush()->SetStyle(bsClear); // the bitmap fills whatever the style
    Canvas.FillRect(C.Fill);
    EXPECT_TRUE(PixelsMatch(Target.get(), [&](int X, int Y) -> uint32_t {
        const TPoint P{X - C.Origin.X, Y - C.Origin.Y};
        if (!PtInRect(C.Clip, P) || !PtInRect(C.Fill, P)) return Back;
        return 0x400000u + uint32_t(FloorMod(P.X, C.PW) * 0x20 + FloorMod(P.Y, C.PH) * 0x2000);
    }));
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
    Canvas.Brush()->SetBitmap(&Empty);
    Canvas.Brush()->SetColor(clLime);
    Canvas.FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(GetPixel(Target.get(), 1, 1), 0x00FF00u);
}

TEST_F(CanvasTest, NoOperationDrawsOutsideTheClipAndOnDrawnCoversEveryChange) {
    Bind({4, 3}, Rect(1, 2, 11, 9)); // surface (5, 5) to (15, 12)
    const TRect SurfaceClip = Rect(5, 5, 15, 12);
    auto Bmp = MakeBitmap(6, 6, Source);
    SurfacePtr Other = MakeSurface(30, 30, 0x999999);
    TCanvas OtherCanvas;
    OtherCanvas.Bind(Other.get(), {}, Rect(0, 0, 30, 30));
    auto Pattern = MakeBitmap(2, 3, Source);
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
             Canvas.Brush()->SetBitmap(nullptr);
         }},
        {"FrameRect", [&] { Canvas.FrameRect(Rect(2, 0, 14, 10)); }},
        {"SetPixel",
         [&] {
             Canvas.SetPixel(0, 0, clWhite);
             Canvas.SetPixel(3, 4, clWhite);
         }},
        {"TextRect", [&] { Canvas.TextRect(Rect(-30, -30, 80, 80), -5, 0, "WWWWWWW"); }},
    };
    Canvas.Brush()->SetColor(clFuchsia);
    for (const auto& [Name, Run] : Operations) {
        SCOPED_TRACE(Name);
        SDL_FillRect(Target.get(), nullptr, Back);
        Drawn.clear();
        Run();
        TRect Covered;
        for (const TRect& R : Drawn) {
            EXPECT_EQ(IntersectRect(R, SurfaceClip), R) << "reported outside the clip";
            Covered = UnionRect(Covered, R);
        }
        bool Changed = false;
        for (int Y = 0; Y < 18; ++Y)
            for (int X = 0; X < 24; ++X) {
                if (GetPixel(Target.get(), X, Y) == Back) continue;
                Changed = true;
                ASSERT_TRUE(PtInRect(SurfaceClip, {X, Y})) << "drawn at " << X << ", " << Y;
                ASSERT_TRUE(PtInRect(Covered, {X, Y})) << "not reported: " << X << ", " << Y;
            }
        EXPECT_TRUE(Changed) << "nothing drawn";
    }
}

TEST_F(CanvasTest, PixelsReadAnywhereOnTheSurfaceAndWriteOnlyInsideTheClip) {
    Bind({2, 1}, Rect(0, 0, 3, 3));
    Canvas.SetPixel(1, 1, clRed);
    Canvas.SetPixel(5, 5, clRed); // outside the clip
    Canvas.SetPixel(-3, 0, clRed);
    EXPECT_EQ(GetPixel(Target.get(), 3, 2), 0xFF0000u);
    EXPECT_EQ(Canvas.Pixel(1, 1), clRed);
    EXPECT_EQ(Canvas.Pixel(5, 5), PixelToColor(Back));
    EXPECT_EQ(Canvas.Pixel(-2, -1), PixelToColor(Back)); // surface (0, 0), outside the clip
    EXPECT_EQ(Canvas.Pixel(-3, 0), clNone);              // surface (-1, 1)
    EXPECT_EQ(Canvas.Pixel(22, 0), clNone);
    EXPECT_EQ(Canvas.Pixel(0, 17), clNone);
    EXPECT_EQ(Drawn, std::vector<TRect>{Rect(3, 2, 4, 3)});
    EXPECT_TRUE(PixelsMatch(Target.get(),
                            [](int X, int Y) { return X == 3 && Y == 2 ? 0xFF0000u : Back; }));
}

TEST_F(CanvasTest, TheClipOnlyNarrows) {
    Canvas.IntersectClip(Rect(2, 2, 10, 10));
    Canvas.IntersectClip(Rect(0, 0, 30, 30));
    EXPECT_EQ(Canvas.ClipRect(), Rect(2, 2, 10, 10));
    Canvas.IntersectClip(Rect(5, 0, 30, 6));
    EXPECT_EQ(Canvas.ClipRect(), Rect(5, 2, 10, 6));
    Canvas.Brush()->SetColor(clWhite);
    Canvas.FillRect(Rect(0, 0, 24, 18));
    EXPECT_TRUE(PixelsMatch(Target.get(), [](int X, int Y) {
        return X >= 5 && X < 10 && Y >= 2 && Y < 6 ? 0xFFFFFFu : Back;
    }));
}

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
