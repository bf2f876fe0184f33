#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/ShapeMask.h"

namespace {
constexpr uint32_t Key = 0xFF0000;

struct Picture {
    int W, H;
    std::vector<uint32_t> Pixels;
    Picture(int AW, int AH, uint32_t Fill) : W(AW), H(AH), Pixels(size_t(AW) * AH, Fill) {}
    TPixelView View() const { return {Pixels.data(), W, H, W}; }
    uint32_t& At(int X, int Y) { return Pixels[size_t(Y) * W + X]; }
};

// Reports the first pixel whose mask bit disagrees with "shown unless it is the key".
::testing::AssertionResult MaskMatches(const TShapeMask& M, const Picture& P) {
    if (M.Width() != P.W || M.Height() != P.H)
        return ::testing::AssertionFailure() << "mask is " << M.Width() << "x" << M.Height();
    for (int Y = 0; Y < P.H; ++Y)
        for (int X = 0; X < P.W; ++X) {
            const bool Want = (P.Pixels[size_t(Y) * P.W + X] & 0xFFFFFF) != Key;
            if (M.Shown(X, Y) != Want)
                return ::testing::AssertionFailure()
                       << "first mismatch at (" << X << ", " << Y << "): shown " << M.Shown(X, Y);
        }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(ShapeMask, BitsAreAnXBitmapLeastSignificantBitFirst) {
    // 10 pixels wide: two bytes a row, the second holding columns 8 and 9 in its two low bits.
    Picture P(10, 2, 0x123456);
    P.At(0, 0) = Key;
    P.At(9, 0) = Key;
    P.At(3, 1) = Key;
    TShapeMask M;
    EXPECT_TRUE(M.Rebuild(P.View(), Key));
    ASSERT_EQ(M.BytesPerRow(), 2);
    ASSERT_EQ(M.Bits().size(), 4u);
    EXPECT_EQ(M.Bits()[0], 0xFE);        // column 0 cut out
    EXPECT_EQ(M.Bits()[1] & 0x03, 0x01); // column 9 cut out, column 8 shown
    EXPECT_EQ(M.Bits()[2], 0xF7);        // row 1: column 3 cut out
    EXPECT_TRUE(MaskMatches(M, P));
}

TEST(ShapeMask, ReportsAChangeOnlyWhenKeyPixelsChange) {
    Picture P(40, 30, 0x00FF00);
    for (int X = 0; X < 40; ++X) P.At(X, 0) = Key;
    TShapeMask M;
    ASSERT_TRUE(M.Rebuild(P.View(), Key));

    // Other colours change under the rectangle: the shape stays.
    for (int Y = 10; Y < 20; ++Y)
        for (int X = 10; X < 20; ++X) P.At(X, Y) = 0x0000FF;
    EXPECT_FALSE(M.Update(P.View(), {Rect(10, 10, 20, 20)}, Key));

    // A key pixel appears inside the rectangle: a change. Its neighbour in the same mask byte,
    // outside the rectangle, keeps its bit.
    P.At(15, 15) = Key;
    P.At(21, 15) = Key;
    EXPECT_TRUE(M.Update(P.View(), {Rect(10, 10, 20, 20)}, Key));
    EXPECT_TRUE(M.Shown(21, 15));
    P.At(21, 15) = 0x00FF00;
    EXPECT_TRUE(MaskMatches(M, P));

    // Pixels outside the rectangles given are not looked at.
    P.At(30, 25) = Key;
    EXPECT_FALSE(M.Update(P.View(), {Rect(0, 0, 5, 5)}, Key));
    EXPECT_TRUE(M.Shown(30, 25));

    // Rectangles sticking out of the buffer are clipped.
    EXPECT_TRUE(M.Update(P.View(), {Rect(25, 20, 100, 100)}, Key));
    EXPECT_TRUE(MaskMatches(M, P));
}

TEST(ShapeMask, AnotherSizeRebuildsEverything) {
    Picture Small(8, 8, Key);
    TShapeMask M;
    M.Rebuild(Small.View(), Key);
    Picture Large(17, 5, 0x000000);
    Large.At(16, 4) = Key;
    // Only a corner is named, but the size changed: the whole mask is taken afresh.
    EXPECT_TRUE(M.Update(Large.View(), {Rect(0, 0, 1, 1)}, Key));
    EXPECT_TRUE(MaskMatches(M, Large));

    Picture Empty(0, 0, 0);
    EXPECT_TRUE(M.Rebuild(Empty.View(), Key));
    EXPECT_EQ(M.Width(), 0);
    EXPECT_TRUE(M.Bits().empty());
}

TEST(ShapeMask, ComparesOnlyTheColourBitsOfAPixel) {
    Picture P(3, 1, 0);
    P.At(1, 0) = 0xAB000000u | Key; // the unused top byte holds garbage
    TShapeMask M;
    M.Rebuild(P.View(), Key);
    EXPECT_TRUE(M.Shown(0, 0));
    EXPECT_FALSE(M.Shown(1, 0));
}

// Whole bytes and the partial bytes at both ends of every span of columns, against the pixels.
TEST(ShapeMask, AnUpdateOfAnySpanOfColumnsFollowsThePixelsThereOnly) {
    Picture Before(37, 2, 0x123456), After(37, 2, 0x123456);
    for (int X = 0; X < 37; ++X) {
        if (X % 3 == 0) Before.At(X, 0) = Key;
        if (X % 5 < 2) Before.At(X, 1) = Key;
        if (X % 2 == 0) After.At(X, 0) = Key;
        if (X % 7 > 3) After.At(X, 1) = Key;
    }
    TShapeMask Old;
    ASSERT_TRUE(Old.Rebuild(Before.View(), Key));
    for (int L = 0; L < 37; ++L)
        for (int R = L + 1; R <= 37; ++R) {
            TShapeMask M = Old;
            bool Differs = false;
            for (int Y = 0; Y < 2; ++Y)
                for (int X = L; X < R; ++X)
                    Differs |= (Before.At(X, Y) == Key) != (After.At(X, Y) == Key);
            EXPECT_EQ(M.Update(After.View(), {Rect(L, 0, R, 2)}, Key), Differs) << L << ".." << R;
            for (int Y = 0; Y < 2; ++Y)
                for (int X = 0; X < 37; ++X) {
                    const Picture& P = X >= L && X < R ? After : Before;
                    const bool Want = (P.Pixels[size_t(Y) * P.W + X] & 0xFFFFFF) != Key;
                    ASSERT_EQ(M.Shown(X, Y), Want)
                        << "(" << X << ", " << Y << ") after an update of " << L << ".." << R;
                }
        }
}

// A mask built from the areas that may hold the key is the mask of every pixel, bit for bit (the
// bits past the width included), at widths around whole bytes; it reads only those areas.
TEST(ShapeMask, ABuildFromTheKeyAreasEqualsABuildFromEveryPixel) {
    for (const int W : {1, 7, 8, 9, 15, 16, 17, 63, 65}) {
        SCOPED_TRACE("width " + std::to_string(W));
        Picture P(W, 9, 0x00FF00);
        // Key pixels in two areas, one of them reaching the right edge.
        const std::vector<TRect> Areas = {Rect(0, 1, (W + 1) / 2, 3), Rect(W / 2, 5, W, 9)};
        for (const TRect& R : Areas)
            for (int Y = R.Top; Y < R.Bottom; ++Y)
                for (int X = R.Left; X < R.Right; ++X)
                    if ((X + Y) % 3 != 0) P.At(X, Y) = Key;
        TShapeMask Full, Fast;
        Full.Rebuild(P.View(), Key);
        EXPECT_TRUE(Fast.Rebuild(P.View(), Key, Areas));
        EXPECT_EQ(Fast.Bits(), Full.Bits());
        EXPECT_EQ(Fast.Width(), W);
        EXPECT_LT(Fast.PixelsRead(), Full.PixelsRead());
        // The same mask again is no change.
        EXPECT_FALSE(Fast.Rebuild(P.View(), Key, Areas));
    }
}

// A new size takes the key areas only when they are of that size and that key, and the present
// shows all of the buffer (what the window shows outside it may be older than they say).
TEST(ShapeMask, ANewSizeIsBuiltFromTheKeyAreasOnlyWhenTheyFitWhatIsShown) {
    Picture P(20, 10, 0x123456);
    P.At(3, 3) = Key;
    P.At(15, 8) = Key; // outside the areas: a key the areas do not know of
    const TRect All = Rect(0, 0, 20, 10);
    struct TCase {
        const char* Name;
        TKeyAreas Areas;
        std::vector<TRect> Shown;
        bool Fast;
    };
    const TCase Cases[] = {
        {"fitting", {20, 10, Key, {Rect(0, 0, 8, 8)}}, {All}, true},
        {"another size", {20, 11, Key, {Rect(0, 0, 8, 8)}}, {All}, false},
        {"another key", {20, 10, 0x00FF00, {Rect(0, 0, 8, 8)}}, {All}, false},
        {"a part shown", {20, 10, Key, {Rect(0, 0, 8, 8)}}, {Rect(0, 0, 10, 10)}, false},
        {"none", {}, {All}, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TShapeMask M;
        M.SetKeyAreas(C.Areas);
        EXPECT_TRUE(M.Update(P.View(), C.Shown, Key));
        EXPECT_FALSE(M.Shown(3, 3));
        // Read only from the areas, the unknown key pixel stays shown; else all are read.
        EXPECT_EQ(M.Shown(15, 8), C.Fast);
        EXPECT_EQ(M.PixelsRead(), C.Fast ? 64 : 200);
    }
}
