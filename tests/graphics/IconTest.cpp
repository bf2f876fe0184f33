/*
 * Builds icon files in memory, loads them into TIcon and checks the pixels, mask, alpha, drawn
 * result and saved bytes. IconSpec turns per-pixel functions into a packed DIB or a one-image
 * file, and the same functions then give the expected values, so a test changes the spec before it
 * builds the file. Files of several images are joined with IcoFile to check which size is chosen
 * and what ArgbImages returns. The reject tests load a good icon first and a damaged one over it,
 * then expect an exception and an empty icon.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "core/Exception.h"
#include "graphics/Canvas.h"
#include "graphics/Icon.h"
#include "graphics/ImageFiles.h"
#include "graphics/PngFiles.h"

using namespace ImageFiles;
using TestPixels::GetPixel;
using TestPixels::MakeImage;
using TestPixels::PixelsMatch;

namespace {

// The background of the drawing tests. In a 5x4 image the red of Color runs from 0xC0 to 0xE8, so
// a pixel left undrawn cannot pass for a drawn one.
constexpr uint32_t Back = 0x204060;

// Each column and row changes the value, so swapped or shifted pixels show up as wrong colours.
// Color(2, 1) is 0xC00000 + 0x141600 + 0x17 = 0xD41617. The final mask drops the carry once X
// reaches 7.
uint32_t Color(int X, int Y) {
    return (0xC00000u + uint32_t(X) * 0x0A0B00u + uint32_t(Y) * 0x17u) & 0xFFFFFF;
}
// Hides diagonal stripes. In an image four rows high, reading the rows upside down gives a
// different pattern: (1, 1) is shown, but its mirror row gives (1, 2), which is hidden.
bool Masked(int X, int Y) { return (X + Y) % 3 == 0; }

// An icon DIB: colour rows, then AND-mask rows, both bottom-up.
struct IconSpec {
    // Width and height of the visible image; the doubled height of the file format is made in
    // Dib().
    int W = 5, H = 4, Bits = 24;
    std::vector<uint32_t> Palette;                   // indexed depths
    std::function<uint32_t(int, int)> Pixel = Color; // colour, or index when indexed
    std::function<bool(int, int)> Mask = Masked;
    std::function<uint8_t(int, int)> Alpha = [](int, int) { return uint8_t(0); }; // 32 bits
    bool WithMaskRows = true;

    // Calls Pixel, Mask and Alpha with Y counted from the top, and turns the rows over while
    // storing them. Rows pads each row to four bytes: five pixels of 24 bits take 15 bytes and are
    // stored as 16.
    Bytes Dib() const {
        // The member function Dib hides the struct of that name inside this class, so the struct
        // has to be named with its namespace.
        ImageFiles::Dib D;
        D.Width = W;
        // An icon's DIB header counts the colour rows and the mask rows together. This holds even
        // when WithMaskRows is false, so such a header announces rows that are not there.
        D.Height = 2 * H;
        D.Bits = uint16_t(Bits);
        D.Palette = Palette;
        D.Pixels = Rows(H, [&](int Line) {
            const int Y = H - 1 - Line;
            Bytes R;
            if (Bits <= 8) {
                std::vector<int> Idx;
                // At indexed depths Pixel gives palette indexes. They must fit in Bits, as
                // PackIndexes does not cut them and a larger one would spill into its neighbours'
                // bits.
                for (int X = 0; X < W; ++X) Idx.push_back(int(Pixel(X, Y)));
                return PackIndexes(Idx, Bits);
            }
            for (int X = 0; X < W; ++X) {
                const uint32_t P = Pixel(X, Y);
                // Stored as blue, green, red: 0xD41617 becomes the bytes 17 16 D4. With 32 bits
                // the alpha follows as the fourth byte.
                R.insert(R.end(), {uint8_t(P), uint8_t(P >> 8), uint8_t(P >> 16)});
                if (Bits == 32) R.push_back(Alpha(X, Y));
            }
            return R;
        });
        // The mask is one bit a pixel, set where the pixel is hidden, whatever the colour depth.
        // Nine pixels need two bytes, padded to four.
        if (WithMaskRows) {
            const Bytes MaskRows = Rows(H, [&](int Line) {
                std::vector<int> Bits1;
                for (int X = 0; X < W; ++X) Bits1.push_back(Mask(X, H - 1 - Line) ? 1 : 0);
                return PackIndexes(Bits1, 1);
            });
            D.Pixels.insert(D.Pixels.end(), MaskRows.begin(), MaskRows.end());
        }
        return D.Packed();
    }
    // The directory has one byte for each side, so 256, 1024 and 2048 all become 0 here; the DIB
    // header inside keeps the full size.
    Bytes File() const { return IcoFile({{uint8_t(W), uint8_t(H), uint16_t(Bits), Dib()}}); }
};

TEST(Icon, ReadsColourAndMaskAtEveryDepth) {
    const std::vector<uint32_t> Palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                        0x123456, 0x654321, 0xABCDEF, 0xFFFFFF};
    struct Case {
        int Bits;
        size_t Colours;
    };
    // Colours is 0 for the direct depths. The palettes for 8 and 4 bits are partly filled, so
    // their header states 8 entries, while the full one for 1 bit is stored with a count of 0.
    for (const Case C : {Case{24, 0}, Case{32, 0}, Case{8, 8}, Case{4, 8}, Case{1, 2}}) {
        SCOPED_TRACE(C.Bits);
        IconSpec S;
        S.W = 9; // not a multiple of 8: mask rows are padded
        S.Bits = C.Bits;
        if (C.Colours != 0) {
            S.Palette.assign(Palette.begin(), Palette.begin() + long(C.Colours));
            // From here Pixel gives indexes below Colours: with 8 colours, pixel (8, 3) has index
            // 27 % 8 = 3. The expected colour is looked up through the same function.
            S.Pixel = [&](int X, int Y) { return uint32_t((X * 3 + Y) % int(C.Colours)); };
        }
        TIcon I;
        I.LoadFromStream(S.File());
        ASSERT_EQ(I.Width(), 9);
        ASSERT_EQ(I.Height(), 4);
        // As loaded: a 32-bit image keeps its fourth byte (0 here) as alpha, the others opaque.
        EXPECT_TRUE(TestPixels::ExactPixelsMatch(I.Image()->Pixels(), [&](int X, int Y) {
            return (C.Bits == 32 ? 0u : 0xFF000000u) |
                   (C.Colours != 0 ? Palette[S.Pixel(X, Y)] : Color(X, Y));
        }));
        // One entry for each of the 9 x 4 pixels, row by row from the top, without the padding of
        // the file's rows.
        ASSERT_EQ(I.Mask().size(), 36u);
        for (int Y = 0; Y < 4; ++Y)
            for (int X = 0; X < 9; ++X)
                EXPECT_EQ(I.Mask()[size_t(Y * 9 + X)] != 0, Masked(X, Y)) << X << ", " << Y;
        EXPECT_TRUE(I.Alpha().empty()); // 32 bits with every alpha zero use the mask
    }
}

TEST(Icon, DrawLeavesMaskedPixelsUndrawnAlsoWhenStretched) {
    IconSpec S;
    TIcon I;
    I.LoadFromStream(S.File());
    TPixelImage Target = MakeImage(20, 16, Back);
    TCanvas C;
    // The origin {1, 2} is added to canvas coordinates, so the clip rectangle from (-1, -2) to
    // (19, 14) covers exactly the 20x16 surface and cuts nothing off.
    C.Bind(Target.View(), {1, 2}, Rect(-1, -2, 19, 14));
    C.Draw(2, 3, &I);
    C.StretchDraw(Rect(8, 4, 18, 12), &I); // twice the size
    EXPECT_TRUE(PixelsMatch(Target.View(), [](int X, int Y) -> uint32_t {
        // Draw at surface (3, 5); stretch at surface (9, 6), each pixel doubled.
        if (X >= 3 && X < 8 && Y >= 5 && Y < 9 && !Masked(X - 3, Y - 5)) return Color(X - 3, Y - 5);
        if (X >= 9 && X < 19 && Y >= 6 && Y < 14) {
            // Halving the offset finds the source pixel: surface (12, 9) lies 3, 3 into the
            // stretched icon and comes from (1, 1), which is not masked. The two drawn areas do
            // not overlap, as the first ends at column 7.
            const int SX = (X - 9) / 2, SY = (Y - 6) / 2;
            if (!Masked(SX, SY)) return Color(SX, SY);
        }
        return Back;
    }));
}

TEST(Icon, AlphaDecidesWhatIsDrawnAndBlends) {
    IconSpec S;
    S.Bits = 32;
    S.WithMaskRows = false; // a 32-bit image may come without a mask
    // Both ends of the range, their neighbours and the middle, so that rounding and any shortcut
    // for 0 or 255 are tried.
    const uint8_t Levels[] = {0, 255, 128, 1, 254};
    // Each row holds all five levels, shifted from the row above: row 0 starts with 0 and row 1
    // with 128.
    S.Alpha = [&](int X, int Y) { return Levels[(X + 2 * Y) % 5]; };
    TIcon I;
    I.LoadFromStream(S.File());
    // With a nonzero alpha somewhere, the icon keeps one alpha value a pixel, and its mask follows
    // from alpha 0, as the file brings no mask rows.
    ASSERT_EQ(I.Alpha().size(), 20u);
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 5; ++X)
            EXPECT_EQ(I.Mask()[size_t(Y * 5 + X)] != 0, S.Alpha(X, Y) == 0) << X << ", " << Y;

    TPixelImage Target = MakeImage(5, 4, Back);
    TCanvas C;
    C.Bind(Target.View(), {}, Rect(0, 0, 5, 4));
    C.Draw(0, 0, &I);
    EXPECT_TRUE(PixelsMatch(Target.View(), [&](int X, int Y) {
        const uint32_t A = S.Alpha(X, Y), P = Color(X, Y);
        uint32_t Out = 0;
        for (int Shift = 0; Shift <= 16; Shift += 8) {
            // Weighs icon and background for each channel. At (2, 0) alpha is 128 and red is (212
            // * 128 + 32 * 127) / 255 = 122.35, so 122. As 255 is odd, no quotient ends in exactly
            // one half and rounding has no ties.
            const double V =
                (((P >> Shift) & 0xFF) * A + ((Back >> Shift) & 0xFF) * (255 - A)) / 255.0;
            Out |= uint32_t(std::lround(V)) << Shift;
        }
        return Out;
    }));
}

// A solid DIB image of Side x Side in Colour, with no pixel masked.
Bytes SolidDib(int Side, uint32_t Colour, int Bits = 24) {
    IconSpec S;
    S.W = S.H = Side;
    S.Bits = Bits;
    S.Pixel = [Colour](int, int) { return Colour; };
    S.Mask = [](int, int) { return false; };
    // At 8 bits Pixel has to give an index instead of a colour, so the colour goes into palette
    // entry 1 and every pixel refers to it.
    if (Bits == 8) {
        S.Palette = {0, Colour};
        S.Pixel = [](int, int) { return 1u; };
    }
    return S.Dib();
}

TEST(Icon, ChoosesTheImageNearestTheLargeIconSizeThenTheDeepest) {
    // A PNG signature followed by four zero bytes: it is recognised as PNG-coded, but holds no
    // image.
    const Bytes BrokenPng{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0};
    // Distances are taken from 32: 16 and 48 both lie 16 away, so the earlier entry wins. Among
    // images of the nearest size the depth decides, and of two equally deep ones the first is
    // taken, hence 0x333333 and not 0x444444. Side and Colour describe the expected winner.
    struct Case {
        const char* Name;
        std::vector<IcoImage> Images;
        int Side;
        uint32_t Colour;
    } Cases[] = {
        {"the 32 of 16, 32 and 64",
         {{16, 16, 24, SolidDib(16, 0x111111)},
          {64, 64, 24, SolidDib(64, 0x333333)},
          {32, 32, 24, SolidDib(32, 0x222222)}},
         32,
         0x222222},
        {"the 48 of 48 and 256",
         {{0, 0, 24, SolidDib(256, 0x111111)}, {48, 48, 24, SolidDib(48, 0x222222)}},
         48,
         0x222222},
        {"the deepest of two 6x6 before a 2x2",
         {{2, 2, 24, SolidDib(2, 0x111111)},
          {6, 6, 8, SolidDib(6, 0x222222, 8)},
          {6, 6, 24, SolidDib(6, 0x333333)},
          {6, 6, 24, SolidDib(6, 0x444444)}},
         6,
         0x333333},
        {"the first of 16 and 48, as near",
         {{16, 16, 24, SolidDib(16, 0x111111)}, {48, 48, 24, SolidDib(48, 0x222222)}},
         16,
         0x111111},
        {"the next when the nearest cannot be read",
         {{32, 32, 32, BrokenPng}, {16, 16, 24, SolidDib(16, 0x111111)}},
         16,
         0x111111},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TIcon I;
        I.LoadFromStream(IcoFile(C.Images));
        ASSERT_EQ(I.Width(), C.Side);
        EXPECT_EQ(I.Height(), C.Side);
        // One pixel is enough, as each image is solid and the candidates of a case differ in
        // colour.
        EXPECT_EQ(GetPixel(I.Image()->Pixels(), C.Side - 1, C.Side - 1), C.Colour);
    }
}

// PNG-coded images, as today's icon tools write every size (and any writer the 256 x 256 one).
TEST(Icon, ReadsPngCodedImagesWithTheirAlpha) {
    // Alpha is eight times the column, from 0 to 248 across 32 columns; column 32 would no longer
    // fit in the top byte. Translucent(20, 5) is 0xA0242035.
    auto Translucent = [](int X, int Y) {
        return uint32_t(X * 8) << 24 | (0x102030u + uint32_t(X) * 0x010000u + uint32_t(Y));
    };
    const Bytes Png32 = PngFiles::PngFile(PngFiles::Rgba(32, 32, Translucent));
    const Bytes Png256 =
        PngFiles::PngFile(PngFiles::Rgba(256, 256, [](int, int) { return 0xFF00FF00u; }));
    TIcon I;
    // The 32x32 entry is the one to be shown, though it is neither first nor largest. The order
    // given here is also the order of ArgbImages below.
    I.LoadFromStream(
        IcoFile({{16, 16, 24, SolidDib(16, 0x111111)}, {32, 32, 32, Png32}, {0, 0, 32, Png256}}));
    ASSERT_EQ(I.Width(), 32);
    ASSERT_EQ(I.Alpha().size(), 32u * 32u);
    // Samples both edges and some inner pixels. Column 0 has alpha 0: Image still holds its
    // colour, and the mask hides it.
    for (int Y : {0, 13, 31})
        for (int X : {0, 1, 20, 31}) {
            EXPECT_EQ(GetPixel(I.Image()->Pixels(), X, Y), Translucent(X, Y) & 0xFFFFFF);
            EXPECT_EQ(I.Alpha()[size_t(Y * 32 + X)], Translucent(X, Y) >> 24);
            EXPECT_EQ(I.Mask()[size_t(Y * 32 + X)], X == 0 ? 1 : 0); // alpha 0 is masked
        }
    // The window gets every size, the PNG-coded ones too.
    const auto Images = I.ArgbImages();
    ASSERT_EQ(Images.size(), 3u);
    EXPECT_EQ(Images[1].Pixels[size_t(5 * 32 + 20)], Translucent(20, 5));
    // The same pixel has colour 0x102030 in Image, but the ARGB form clears pixels of alpha 0
    // completely.
    EXPECT_EQ(Images[1].Pixels[0], 0u);
    EXPECT_EQ(Images[2].Width, 256);
    EXPECT_EQ(Images[2].Pixels[size_t(255 * 256 + 255)], 0xFF00FF00u);

    // An image at another size of the file: its own pixels; none of a size it lacks.
    TIcon Other;
    ASSERT_TRUE(Other.AssignImageOfSize(I, 256, 256));
    EXPECT_EQ(Other.Width(), 256);
    EXPECT_EQ(GetPixel(Other.Image()->Pixels(), 100, 100), 0x00FF00u);
    EXPECT_TRUE(Other.AssignImageOfSize(I, 16, 16));
    EXPECT_EQ(GetPixel(Other.Image()->Pixels(), 3, 3), 0x111111u);
    // A size that is not found gives false and leaves the target as it was, here the 16x16 image
    // assigned just before.
    EXPECT_FALSE(Other.AssignImageOfSize(I, 64, 64));
    EXPECT_EQ(Other.Width(), 16);
    TIcon One;
    One.LoadFromStream(IcoFile({{32, 32, 32, Png32}}));
    EXPECT_FALSE(Other.AssignImageOfSize(One, 32, 32)); // a file of one image is the icon
}

TEST(Icon, SavesOneImageWithAMaskThatReadsBack) {
    IconSpec S;
    // Eleven pixels leave padding in both kinds of row: 33 colour bytes are stored as 36, and two
    // mask bytes as four.
    S.W = 11;
    TIcon I;
    I.LoadFromStream(S.File());
    std::vector<uint8_t> Saved;
    I.SaveToStream(Saved);
    // A 6-byte header, one 16-byte entry and a 40-byte DIB header make 62 bytes, so the fixed
    // offsets read below exist. The DIB starts at 22.
    ASSERT_GE(Saved.size(), 62u);
    EXPECT_EQ(Saved[4], 1); // one image
    EXPECT_EQ(Saved[6], 11);
    EXPECT_EQ(Saved[12], 24);      // bits in the directory
    EXPECT_EQ(Saved[22 + 8], 8);   // DIB height: twice the image's
    EXPECT_EQ(Saved[22 + 14], 24); // bits in the DIB
    TIcon Reloaded;
    Reloaded.LoadFromStream(Saved);
    EXPECT_EQ(Reloaded.Mask(), I.Mask());
    EXPECT_TRUE(PixelsMatch(Reloaded.Image()->Pixels(), [&](int X, int Y) {
        // The colour under a hidden pixel is left open: there the reloaded pixel is compared with
        // itself.
        return Masked(X, Y) ? GetPixel(Reloaded.Image()->Pixels(), X, Y) : Color(X, Y);
    }));

    // Alpha becomes the mask when saved.
    IconSpec A;
    A.Bits = 32;
    // Hides column 2 and nothing else. The saved file is expected to give the same column through
    // its mask.
    A.Alpha = [](int X, int) { return uint8_t(X == 2 ? 0 : 255); };
    TIcon WithAlpha;
    WithAlpha.LoadFromStream(A.File());
    WithAlpha.SaveToStream(Saved);
    Reloaded.LoadFromStream(Saved);
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 5; ++X) EXPECT_EQ(Reloaded.Mask()[size_t(Y * 5 + X)] != 0, X == 2);

    TIcon Empty;
    // Saved still holds the previous icon, so an empty result shows that SaveToStream replaces the
    // contents instead of adding to them.
    Empty.SaveToStream(Saved);
    EXPECT_TRUE(Saved.empty());
}

// A form that stores an icon read from a file of several images stores all of them, as read; an
// image set or enlarged since is saved alone.
TEST(Icon, SavesAFileOfSeveralImagesAsItWasRead) {
    // Black pixels whose alpha is four times the column, at most 124.
    const Bytes Png32 =
        PngFiles::PngFile(PngFiles::Rgba(32, 32, [](int X, int) { return uint32_t(X) << 26; }));
    const Bytes File = IcoFile({{16, 16, 24, SolidDib(16, 0x111111)}, {32, 32, 32, Png32}});
    TIcon I;
    I.LoadFromStream(File);
    std::vector<uint8_t> Saved;
    I.SaveToStream(Saved);
    // Compares byte for byte: the PNG data and the unused 16x16 image come back unchanged, not
    // decoded and written anew.
    EXPECT_EQ(Saved, File);
    TIcon Copy;
    Copy.Assign(&I);
    Copy.SaveToStream(Saved);
    EXPECT_EQ(Saved, File);

    TIcon Enlarged;
    // Takes the shown 32x32 image at twice its size. The result no longer matches the file that
    // was read, so the file's bytes are not reused.
    Enlarged.AssignEnlarged(I, 2);
    Enlarged.SaveToStream(Saved);
    ASSERT_GE(Saved.size(), 22u);
    EXPECT_EQ(Saved[4], 1); // one image, of twice the size
    EXPECT_EQ(Saved[6], 64);
    TBitmap B;
    B.SetSize(3, 2);
    I.SetImage(B);
    I.SaveToStream(Saved);
    ASSERT_GE(Saved.size(), 22u);
    EXPECT_EQ(Saved[4], 1);
    EXPECT_EQ(Saved[6], 3);
}

TEST(Icon, SetImageTakesAMaskOfTheImagesSize) {
    TBitmap B;
    B.SetSize(3, 2);
    TIcon I;
    I.SetImage(B);
    EXPECT_EQ(I.Mask(), std::vector<uint8_t>(6, 0));
    // The mask runs row by row, so in a 3x2 image entries 0 and 5 hide the first and the last
    // pixel.
    I.SetImage(B, {1, 0, 0, 0, 0, 1});
    EXPECT_EQ(I.Mask()[5], 1);
    // Two entries for six pixels: a mask that is given must have one entry for each pixel.
    EXPECT_THROW(I.SetImage(B, {1, 0}), EInvalidGraphicOperation);
    TIcon Copy;
    Copy.Assign(&I);
    EXPECT_EQ(Copy.Mask(), I.Mask());
    EXPECT_EQ(Copy.Width(), 3);
    Copy.Assign(nullptr);
    EXPECT_TRUE(Copy.Empty());
}

// What a window's icon gets for a pixel of colour C at alpha A: 0 where nothing shows.
uint32_t Argb(uint32_t C, uint32_t A = 255) { return A == 0 ? 0 : A << 24 | C; }

void ExpectArgb(const TArgbImage& I, int W, int H,
                const std::function<uint32_t(int, int)>& Expected) {
    // The sizes are checked first, as the loop indexes Pixels by them. A failed ASSERT leaves this
    // helper at the first difference, but the calling test goes on.
    ASSERT_EQ(I.Width, W);
    ASSERT_EQ(I.Height, H);
    ASSERT_EQ(I.Pixels.size(), size_t(W) * size_t(H));
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            ASSERT_EQ(I.Pixels[size_t(Y * W + X)], Expected(X, Y))
                << W << "x" << H << " at " << X << "," << Y;
}

TEST(IconArgb, AlphaComesFromTheMaskOrTheImagesOwnAlpha) {
    // Read with a mask: hidden pixels are 0, the others opaque.
    TIcon Masked24;
    Masked24.LoadFromStream(IconSpec().File());
    auto Images = Masked24.ArgbImages();
    ASSERT_EQ(Images.size(), 1u);
    ExpectArgb(Images[0], 5, 4, [](int X, int Y) { return Masked(X, Y) ? 0 : Argb(Color(X, Y)); });

    // Read with alpha: the alpha as it is, a pixel of alpha 0 is 0; the mask rows do not count.
    IconSpec A;
    A.Bits = 32;
    // Runs from 0 to 243, with 0 at the first pixel alone. Pixel (1, 2) is masked but has alpha
    // 62, so it must show.
    A.Alpha = [](int X, int Y) { return uint8_t(X * 60 + Y); };
    TIcon WithAlpha;
    WithAlpha.LoadFromStream(A.File());
    Images = WithAlpha.ArgbImages();
    ASSERT_EQ(Images.size(), 1u);
    ExpectArgb(Images[0], 5, 4,
               [](int X, int Y) { return Argb(Color(X, Y), uint32_t(X * 60 + Y)); });

    // Set from an image and a mask.
    TBitmap B;
    B.SetSize(3, 2);
    B.Canvas()->Brush()->SetColor(RGB(0x12, 0x34, 0x56));
    B.Canvas()->FillRect(Rect(0, 0, 3, 2));
    TIcon FromImage;
    FromImage.SetImage(B, {1, 0, 0, 0, 0, 1});
    Images = FromImage.ArgbImages();
    ASSERT_EQ(Images.size(), 1u);
    // The index X + Y * 3 runs from 0 to 5, so the test for 5 picks exactly the two masked
    // entries, 0 and 5.
    ExpectArgb(Images[0], 3, 2,
               [](int X, int Y) { return (X + Y * 3) % 5 == 0 ? 0 : Argb(0x123456); });

    EXPECT_TRUE(TIcon().ArgbImages().empty());
}

TEST(IconArgb, EverySizeOnceItsDeepestImageInTheFilesOrder) {
    auto Solid = [](int W, int Bits, uint32_t C) {
        IconSpec S;
        S.W = S.H = W;
        S.Bits = Bits;
        S.Pixel = [C](int, int) { return C; };
        // Hides the diagonal, which tells images that use their mask from Deep32, whose alpha is
        // used instead.
        S.Mask = [](int X, int Y) { return X == Y; };
        if (Bits == 8) {
            S.Palette = {0, C};
            S.Pixel = [](int, int) { return 1u; };
        }
        return S;
    };
    IconSpec Deep32 = Solid(3, 32, 0x0000FF);
    Deep32.Alpha = [](int X, int) { return uint8_t(100 + X); };
    const Bytes Png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0};
    const Bytes Broken(12, 0); // a DIB header of size 0
    // Three sizes can be read. For 2x2 the 24-bit image beats the later 8-bit one; for 3x3 the
    // first 32-bit image beats the 8-bit one before it and the equally deep one after it; 5x5
    // stands alone. The two broken entries are passed over without failing the load.
    const Bytes File = IcoFile({{2, 2, 24, Solid(2, 24, 0x00FF00).Dib()},
                                {3, 3, 8, Solid(3, 8, 0xFF0000).Dib()},
                                {0, 0, 32, Png},
                                {3, 3, 32, Deep32.Dib()},
                                {5, 5, 24, Solid(5, 24, 0x808080).Dib()},
                                {4, 4, 24, Broken},
                                {2, 2, 8, Solid(2, 8, 0x0F0F0F).Dib()},
                                {3, 3, 32, Solid(3, 32, 0x333333).Dib()}});
    TIcon I;
    I.LoadFromStream(File);
    ASSERT_EQ(I.Width(), 5); // the nearest the large-icon size is drawn
    const auto Images = I.ArgbImages();
    ASSERT_EQ(Images.size(), 3u);
    auto Diagonal = [](uint32_t C) { return [C](int X, int Y) { return X == Y ? 0 : Argb(C); }; };
    ExpectArgb(Images[0], 2, 2, Diagonal(0x00FF00));
    ExpectArgb(Images[1], 3, 3, [](int X, int) { return Argb(0x0000FF, uint32_t(100 + X)); });
    ExpectArgb(Images[2], 5, 5, Diagonal(0x808080));

    // A copy holds every size; an image set, or a file of one size read, holds one.
    TIcon Copy;
    Copy.Assign(&I);
    EXPECT_EQ(Copy.ArgbImages(), Images);
    TIcon Moved;
    // The stream is a temporary that is gone after this statement, so the images compared next
    // cannot depend on the caller's buffer.
    Moved.LoadFromStream(Bytes(File));
    EXPECT_EQ(Moved.ArgbImages(), Images);
    Copy.SetImage(*I.Image());
    EXPECT_EQ(Copy.ArgbImages().size(), 1u);
    // Loading over an icon of several sizes must leave none of the earlier ones behind.
    Moved.LoadFromStream(IconSpec().File());
    EXPECT_EQ(Moved.ArgbImages().size(), 1u);
    EXPECT_EQ(Moved.ArgbImages()[0].Width, 5);
}

struct BadIcon {
    std::string Name;
    Bytes File;
};

// Found by the test library through the type's namespace; failures then show the name instead of a
// dump of the file's bytes.
void PrintTo(const BadIcon& C, std::ostream* Out) { *Out << C.Name; }

// Makes one damaged file for each rule of the reader. The good file has 142 bytes: the directory
// entry at 6, with the data size at 14 and the offset at 18, the DIB header at 22, 64 bytes of
// colour rows from 62 and 16 bytes of mask rows.
std::vector<BadIcon> BadIcons() {
    const Bytes Good = IconSpec().File();
    // Changes a fresh copy each time, so each case has its own damage and no other.
    auto Mutated = [&](const std::string& Name, const std::function<void(Bytes&)>& Change) {
        Bytes B = Good;
        Change(B);
        return BadIcon{Name, B};
    };
    std::vector<BadIcon> Cases;
    Cases.push_back(Mutated("short_directory", [](Bytes& B) { B.resize(4); }));
    Cases.push_back(Mutated("reserved_not_zero", [](Bytes& B) { B[0] = 1; }));
    Cases.push_back(Mutated("type_3", [](Bytes& B) { B[2] = 3; }));
    Cases.push_back(Mutated("no_images", [](Bytes& B) { B[4] = 0; }));
    Cases.push_back(Mutated("entries_past_file", [](Bytes& B) { Poke16(B, 4, 5000); }));
    Cases.push_back(
        Mutated("offset_past_file", [](Bytes& B) { Poke32(B, 18, uint32_t(B.size() + 1)); }));
    // The data starts at 22, so a size of 142 would end at 164, past the 142 bytes there are.
    Cases.push_back(Mutated("size_past_file", [](Bytes& B) { Poke32(B, 14, uint32_t(B.size())); }));
    Cases.push_back(Mutated("mask_rows_missing", [](Bytes& B) {
        B.resize(B.size() - 8);
        // The entry's size is lowered to match the shorter file. The directory is then consistent,
        // and the failure has to come from the DIB, which lacks two of its four mask rows.
        Poke32(B, 14, uint32_t(B.size() - 22));
    }));
    Cases.push_back(Mutated("colour_rows_missing", [](Bytes& B) {
        // Leaves 10 bytes after the DIB header, less than one stored row of 16.
        B.resize(22 + 40 + 10);
        Poke32(B, 14, 50);
    }));
    Cases.push_back(Mutated("dib_header_size", [](Bytes& B) { Poke32(B, 22, 41); }));
    Cases.push_back(Mutated("dib_top_down", [](Bytes& B) { Poke32(B, 22 + 8, uint32_t(-8)); }));
    // The stored height covers image and mask, so 1 leaves no whole row for the image.
    Cases.push_back(Mutated("dib_height_1", [](Bytes& B) { Poke32(B, 22 + 8, 1); }));
    Cases.push_back(Mutated("dib_rle8", [](Bytes& B) {
        Poke16(B, 22 + 14, 8);
        Poke32(B, 22 + 16, 1);
    }));
    // Half the height is 100000, which makes 10,000,000,000 pixels, more than a 32-bit count can
    // hold.
    Cases.push_back(Mutated("dib_absurd_size", [](Bytes& B) {
        Poke32(B, 22 + 4, 100000);
        Poke32(B, 22 + 8, 200000);
    }));
    Cases.push_back(
        {"png_only", IcoFile({{0, 0, 32, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}}})});
    Cases.push_back({"png_over_256_a_side",
                     IcoFile({{0, 0, 32, PngFiles::PngFile(PngFiles::Rgba(257, 4, [](int, int) {
                                   // The PNG itself is complete; at 257 pixels it is one too wide
                                   // for an icon.
                                   return 0xFF000000u;
                               }))}})});
    {
        IconSpec S;
        S.Bits = 8;
        S.Palette = {0, 1};
        S.Pixel = [](int X, int) { return uint32_t(X); }; // indexes past the palette
        Cases.push_back({"palette_index_out_of_range", S.File()});
    }
    // Large images that fail at their end: nothing is allocated for the image before.
    {
        IconSpec S;
        // The colour rows take 256 bytes each, 512 KiB in all, while four bytes a pixel would need
        // 16 MiB. An image allocated before the missing mask is noticed would thus exceed the
        // limit of the test below.
        S.W = S.H = 2048;
        S.Bits = 1;
        S.Palette = {0x000000, 0xFFFFFF};
        S.Pixel = [](int, int) { return 1u; };
        S.WithMaskRows = false;
        Cases.push_back({"large_1bit_image_without_its_mask", S.File()});
        S.Bits = 8;
        S.W = S.H = 1024;
        S.WithMaskRows = true;
        // The top row is stored last, so the bad index is the last byte of the colour rows and is
        // met after all the others. This file is itself larger than 1 MiB, so even one copy of it
        // would exceed the allocation limit.
        S.Pixel = [](int X, int Y) { return X == 1023 && Y == 0 ? 2u : 1u; };
        Cases.push_back({"large_8bit_image_index_out_of_range_at_its_end", S.File()});
    }
    return Cases;
}

class IconReject : public ::testing::TestWithParam<BadIcon> {};

TEST_P(IconReject, FailsCleanlyAndEmptiesTheIcon) {
    TIcon I;
    I.LoadFromStream(IconSpec().File());
    ASSERT_FALSE(I.Empty());
    // Started after the good icon is loaded, so that its allocations do not count. The parameter
    // files were built before the test began.
    AllocationWatch Watch;
    EXPECT_THROW(I.LoadFromStream(GetParam().File), EInvalidGraphic);
    // Allocations are seen in AddressSanitizer builds; elsewhere the recorded value stays 0 and
    // would prove nothing.
    if (Watch.Supported()) {
        EXPECT_LT(Watch.LargestAllocation(), size_t(1) << 20);
    }
    EXPECT_TRUE(I.Empty());
    EXPECT_TRUE(I.Mask().empty());
    EXPECT_TRUE(I.ArgbImages().empty());
}

// The names become part of the test names, so each must be unique and use letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, IconReject, ::testing::ValuesIn(BadIcons()),
                         [](const auto& Info) { return Info.param.Name; });

TEST(IconReject, AnEmptyStreamIsAnEmptyIcon) {
    TIcon I;
    I.LoadFromStream(IconSpec().File());
    // No bytes at all empties the icon without an exception, unlike the directory cut to four
    // bytes above.
    I.LoadFromStream({});
    EXPECT_TRUE(I.Empty());
}

} // namespace
