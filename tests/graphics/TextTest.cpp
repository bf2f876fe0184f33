/*
 * Draws short texts through a canvas onto small in-memory surfaces and checks the pixels read
 * back, along with the rectangles the canvas reports as drawn. The drawing tests compare one
 * target with another that was drawn plainly, moved, clipped or in another colour, so expected
 * glyph shapes come from the engine itself and not from stored images. The font tests need no
 * surface: they look at which file and which handle a font description leads to. Ink means a pixel
 * that differs from the background colour, so a surface has to be refilled before it is used for a
 * second measurement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "graphics/Font.h"
#include "graphics/TextEngine.h"

using TestPixels::GetPixel;
using TestPixels::MakeImage;
using TestPixels::PixelsMatch;

namespace {

constexpr uint32_t Back = 0x102030;
const std::string Sample = "Korvel Wg";

// A canvas on a surface of its own, with the font the demo uses for its caption.
struct TextTarget {
    // The callback set here captures this, so a target has to stay where it was built: a copy
    // would still report into the first one's list. Surface is declared before Canvas and so
    // outlives it on destruction.
    explicit TextTarget(int W = 160, int H = 40) : Surface(MakeImage(W, H, Back)) {
        Canvas.Bind(Surface.View(), {}, Rect(0, 0, W, H));
        Canvas.Font()->SetName("Verdana");
        Canvas.Font()->SetHeight(-15);
        Canvas.Font()->SetColor(clYellow);
        // With a clear brush the cell behind the glyphs keeps the background colour, which is what
        // lets the tests take any differing pixel for ink.
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.OnDrawn = [this](const TRect& R) { Drawn.push_back(R); };
    }
    TPixelImage Surface;
    TCanvas Canvas;
    std::vector<TRect> Drawn;
};

// The bounding box of the pixels that differ from the background.
TRect Inked(TPixelView S) {
    // Right and bottom are exclusive: a single inked pixel at (3, 4) gives the box (3, 4, 4, 5).
    // Without ink the box stays as constructed, which callers test with IsEmpty.
    TRect Box;
    for (int Y = 0; Y < S.Height; ++Y)
        for (int X = 0; X < S.Width; ++X)
            if (GetPixel(S, X, Y) != Back) Box = UnionRect(Box, Rect(X, Y, X + 1, Y + 1));
    return Box;
}

TEST(Fonts, FamilyNamesResolveToInstalledFaces) {
    TFont Verdana;
    Verdana.SetName("Verdana");
    ASSERT_NE(Verdana.Handle(), nullptr);
    EXPECT_EQ(TextFontFile(Verdana.Handle()), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

    TFont Bookman;
    Bookman.SetName("Bookman Old Style");
    Bookman.SetStyle(fsBold);
    ASSERT_NE(Bookman.Handle(), nullptr);
    EXPECT_EQ(TextFontFile(Bookman.Handle()),
              "/usr/share/fonts/opentype/urw-base35/URWBookman-Demi.otf");
    // The matched face is a bold one already: nothing is synthesised on top.
    EXPECT_FALSE(TextFontSynthesises(Bookman.Handle(), true));

    TFont Unknown;
    Unknown.SetName("No Such Family 12345");
    EXPECT_NE(Unknown.Handle(), nullptr); // fontconfig falls back to a default face
}

TEST(Fonts, HandleFollowsEveryChange) {
    TFont F;
    F.SetName("DejaVu Sans");
    F.SetHeight(-12);
    TTextFont* Small = F.Handle();
    F.SetHeight(-24);
    TTextFont* Large = F.Handle();
    ASSERT_NE(Small, nullptr);
    ASSERT_NE(Large, nullptr);
    EXPECT_NE(Small, Large);
    // Heights are negative here, and the larger magnitude means the larger text.
    EXPECT_GT(TextLineHeight(Large), TextLineHeight(Small));
    F.SetStyle(fsUnderline | fsStrikeOut);
    EXPECT_NE(F.Handle(), Large);
    F.SetHeight(-12);
    // The style has to go back to 0 along with the height, since both belong to the description
    // that selects the handle.
    F.SetStyle(0);
    EXPECT_EQ(F.Handle(), Small); // the same description shares the opened font
}

TEST(Text, GlyphsLandInsideTheTextCellInTheFontColour) {
    TextTarget T;
    T.Canvas.TextOut(10, 5, Sample);
    const int W = T.Canvas.TextWidth(Sample), H = T.Canvas.TextHeight(Sample);
    ASSERT_GT(W, 40);
    ASSERT_GT(H, 10);
    const TRect Box = Inked(T.Surface.View());
    ASSERT_FALSE(Box.IsEmpty());
    // The intersection equals the box exactly when no ink lies outside the measured cell, which
    // starts at the point given to TextOut.
    EXPECT_EQ(IntersectRect(Box, Bounds(10, 5, W, H)), Box);
    // Stems are fully covered somewhere: the exact font colour appears.
    int Solid = 0;
    for (int Y = Box.Top; Y < Box.Bottom; ++Y)
        for (int X = Box.Left; X < Box.Right; ++X)
            if (GetPixel(T.Surface.View(), X, Y) == 0xFFFF00u) ++Solid;
    EXPECT_GT(Solid, 20);
    ASSERT_EQ(T.Drawn.size(), 1u);
    // The union leaves the reported rectangle unchanged only if it already covers all the ink; a
    // smaller report would miss pixels that changed.
    EXPECT_EQ(UnionRect(T.Drawn[0], Box), T.Drawn[0]);
}

TEST(Text, GlyphEdgesBlendOverWhatIsUnder) {
    // White on black, each pixel's channels are the glyphs' coverage. The letters stand apart,
    // so that no pixel takes the edges of two.
    const std::string Apart = "K o r v e l  W g";
    TextTarget Coverage;
    TestPixels::FillOpaque(Coverage.Surface, 0);
    Coverage.Canvas.Font()->SetColor(clWhite);
    Coverage.Canvas.TextOut(10, 5, Apart);
    TextTarget T;
    T.Canvas.TextOut(10, 5, Apart);
    int Partial = 0;
    EXPECT_TRUE(PixelsMatch(T.Surface.View(), [&](int X, int Y) -> uint32_t {
        // White over black leaves the coverage itself in each channel, so the lowest byte is
        // enough. A coverage of 128 then predicts red 136, green 144 and blue 24 for yellow over
        // the background, that is 0x889018.
        const uint32_t A = GetPixel(Coverage.Surface.View(), X, Y) & 0xFF;
        Partial += A > 0 && A < 255;
        uint32_t Out = 0;
        for (int Shift = 0; Shift <= 16; Shift += 8) {
            const double V =
                (((0xFFFF00u >> Shift) & 0xFF) * A + ((Back >> Shift) & 0xFF) * (255 - A)) / 255.0;
            Out |= uint32_t(std::lround(V)) << Shift;
        }
        return Out;
    }));
    EXPECT_GT(Partial, 20); // antialiased edges exist, so the blend was tested
}

TEST(Text, MovingTheTextMovesEveryPixel) {
    TextTarget A, B;
    A.Canvas.TextOut(10, 5, Sample);
    B.Canvas.TextOut(13, 7, Sample);
    EXPECT_TRUE(PixelsMatch(B.Surface.View(), [&](int X, int Y) {
        // The offset is (13, 7) less (10, 5), so B's pixel (13, 7) is checked against A's (10, 5).
        // The first three columns and two rows have no source in A and must be background.
        return X >= 3 && Y >= 2 ? GetPixel(A.Surface.View(), X - 3, Y - 2) : Back;
    }));
}

TEST(Text, TextRectClipsWithoutMovingAnything) {
    TextTarget Whole, Clipped;
    Whole.Canvas.TextOut(10, 5, Sample);
    const TRect R = Rect(24, 9, 61, 16);
    Clipped.Canvas.TextRect(R, 10, 5, Sample);
    EXPECT_TRUE(PixelsMatch(Clipped.Surface.View(), [&](int X, int Y) {
        return PtInRect(R, {X, Y}) ? GetPixel(Whole.Surface.View(), X, Y) : Back;
    }));
    ASSERT_EQ(Clipped.Drawn.size(), 1u);
    EXPECT_EQ(IntersectRect(Clipped.Drawn[0], R), Clipped.Drawn[0]);

    // The canvas clip and origin apply on top of the rectangle.
    TextTarget Narrow;
    // The origin (2, 1) shifts both the clip and the rectangle: clip columns 30 to 50 become 32 to
    // 52 on the surface, and the text rectangle becomes R. What may show is their overlap, columns
    // 32 to 51.
    Narrow.Canvas.Bind(Narrow.Surface.View(), {2, 1}, Rect(30, 0, 50, 40));
    Narrow.Canvas.TextRect(Rect(22, 8, 59, 15), 8, 4, Sample); // R and (10, 5) on the surface
    EXPECT_TRUE(PixelsMatch(Narrow.Surface.View(), [&](int X, int Y) {
        return PtInRect(R, {X, Y}) && X >= 32 && X < 52 ? GetPixel(Whole.Surface.View(), X, Y)
                                                        : Back;
    }));
}

TEST(Text, ASolidBrushFillsTheRectangleUnderTheText) {
    TextTarget Plain, Filled;
    Plain.Canvas.TextOut(10, 5, Sample);
    // The target's brush starts out clear and no style is set here, so the test counts on a colour
    // assignment alone making the brush solid.
    Filled.Canvas.Brush()->SetColor(clNavy);
    const TRect R = Rect(5, 3, 90, 30);
    Filled.Canvas.TextRect(R, 10, 5, Sample);
    int TextPixels = 0;
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 160; ++X) {
            const uint32_t P = GetPixel(Filled.Surface.View(), X, Y);
            if (!PtInRect(R, {X, Y})) {
                ASSERT_EQ(P, Back) << X << ", " << Y;
            } else if (GetPixel(Plain.Surface.View(), X, Y) == Back) {
                ASSERT_EQ(P, 0x000080u) << X << ", " << Y;
            } else {
                // Even a faintly covered edge pixel has to differ from the fill, which shows that
                // the text is laid over the brush colour and not under it.
                ++TextPixels;
                ASSERT_NE(P, 0x000080u) << X << ", " << Y;
            }
        }
    EXPECT_GT(TextPixels, 20);
    // Fill and text are expected as one report of the whole rectangle, not as two.
    EXPECT_EQ(Filled.Drawn, std::vector<TRect>{R});
}

TEST(Text, RepeatedTextFollowsColourAndStyleChanges) {
    // Rendered texts are cached; a change of colour or style must still show.
    TextTarget T;
    T.Canvas.TextOut(10, 5, Sample);
    TPixelImage Yellow = TestPixels::CopyOf(T.Surface.View());
    // The yellow text is wiped first; otherwise the red glyphs would blend over it and the green
    // check below would fail.
    TestPixels::FillOpaque(T.Surface, Back);
    T.Canvas.Font()->SetColor(clRed);
    T.Canvas.TextOut(10, 5, Sample);
    int Red = 0;
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 160; ++X) {
            const uint32_t P = GetPixel(T.Surface.View(), X, Y);
            EXPECT_EQ(P != Back, GetPixel(Yellow.View(), X, Y) != Back) << X << ", " << Y;
            // Red has no green, so blending can only lower the background's 0x20, while yellow at
            // half coverage would raise it to about 144.
            EXPECT_LE((P >> 8) & 0xFF, (Back >> 8) & 0xFF) << "green from the old colour";
            if (P == 0xFF0000u) ++Red;
        }
    EXPECT_GT(Red, 20);

    // Underlined: one row carries ink across nearly the whole text width.
    auto LongestRow = [](TPixelView S) {
        // Counts the inked pixels of the fullest row; gaps between letters do not restart the
        // count.
        int Best = 0;
        for (int Y = 0; Y < S.Height; ++Y) {
            int N = 0;
            for (int X = 0; X < S.Width; ++X) N += GetPixel(S, X, Y) != Back;
            Best = std::max(Best, N);
        }
        return Best;
    };
    const int Width = T.Canvas.TextWidth(Sample);
    // Measured before the surface is wiped, as the plain case. For a width of 80 the fullest row
    // must stay below 64 here and reach at least 72 once underlined.
    EXPECT_LT(LongestRow(T.Surface.View()), Width * 8 / 10);
    TestPixels::FillOpaque(T.Surface, Back);
    T.Canvas.Font()->SetStyle(fsUnderline);
    T.Canvas.TextOut(10, 5, Sample);
    EXPECT_GE(LongestRow(T.Surface.View()), Width * 9 / 10);
}

TEST(Text, BoldIsWiderAndEmptyTextDrawsNothing) {
    TextTarget T;
    const int Regular = T.Canvas.TextWidth(Sample);
    T.Canvas.Font()->SetStyle(fsBold);
    EXPECT_GT(T.Canvas.TextWidth(Sample), Regular);
    T.Canvas.TextOut(3, 3, "");
    // The brush is clear, so neither call has anything to paint, and the drawn callback must stay
    // silent as well.
    T.Canvas.TextRect(Rect(0, 0, 50, 20), 3, 3, "");
    EXPECT_EQ(T.Canvas.TextWidth(""), 0);
    EXPECT_TRUE(T.Drawn.empty());
    EXPECT_TRUE(Inked(T.Surface.View()).IsEmpty());
}

} // namespace

// A clear brush never fills behind text, even while it holds a pattern; a solid one with a
// pattern sets the text on the pattern.
TEST(Text, AClearBrushWithAPatternLeavesTheBackgroundAlone) {
    // Declared ahead of the targets, so it is destroyed after the brushes that were given its
    // address.
    TBitmap Pattern;
    Pattern.SetSize(4, 4);
    Pattern.Canvas()->Brush()->SetColor(clRed);
    Pattern.Canvas()->FillRect(Rect(0, 0, 4, 4));
    const TRect R = Rect(4, 2, 150, 30);

    TextTarget Plain, Patterned;
    Plain.Canvas.TextRect(R, 10, 5, Sample);
    Plain.Canvas.TextOut(20, 20, Sample);
    Patterned.Canvas.Brush()->SetBitmap(&Pattern);
    // The style is set after the bitmap, so the brush holds both when it draws and the clear style
    // has to win.
    Patterned.Canvas.Brush()->SetStyle(bsClear);
    Patterned.Canvas.TextRect(R, 10, 5, Sample);
    Patterned.Canvas.TextOut(20, 20, Sample);
    EXPECT_TRUE(PixelsMatch(Patterned.Surface.View(),
                            [&](int X, int Y) { return GetPixel(Plain.Surface.View(), X, Y); }));

    TextTarget Solid;
    Solid.Canvas.Brush()->SetBitmap(&Pattern);
    Solid.Canvas.Brush()->SetStyle(bsSolid);
    Solid.Canvas.TextRect(R, 10, 5, Sample);
    // The corner (4, 2) lies left of and above the text's start at (10, 5), so it shows the bare
    // pattern; one pixel further left is outside the rectangle.
    EXPECT_EQ(GetPixel(Solid.Surface.View(), R.Left, R.Top), 0xFF0000u);
    EXPECT_EQ(GetPixel(Solid.Surface.View(), R.Left - 1, R.Top), Back);
}
