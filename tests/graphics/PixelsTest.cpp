#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "graphics/Pixels.h"

namespace {

struct TRange {
    uintptr_t From, To;
};

// Whether any mapping of this process overlaps R, read from the kernel's own list.
bool AnyMapped(const TRange& R) {
    std::ifstream Maps("/proc/self/maps");
    for (std::string Line; std::getline(Maps, Line);) {
        uintptr_t From = 0, To = 0;
        if (std::sscanf(Line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &From, &To) != 2) continue;
        if (From < R.To && R.From < To) return true;
    }
    return false;
}

struct TSizeCase {
    int Width, Height;
};

// Below 1 MB, exactly 1 MB, a window, sizes that end inside a huge page, a 4K screen.
constexpr TSizeCase SizeCases[] = {{511, 511},   {512, 512},   {800, 600},
                                   {1025, 1023}, {1024, 1024}, {3840, 2160}};

} // namespace

TEST(PixelImage, ANewImageIsTransparentBlackWithRowsOfItsWidthAndTakesWritesToItsLastPixel) {
    for (const TSizeCase& C : SizeCases) {
        SCOPED_TRACE(std::to_string(C.Width) + "x" + std::to_string(C.Height));
        TPixelImage S(C.Width, C.Height);
        ASSERT_TRUE(S);
        ASSERT_EQ(S.Width(), C.Width);
        ASSERT_EQ(S.Height(), C.Height);
        ASSERT_EQ(S.Pitch(), C.Width);
        ASSERT_EQ(S.Row(1), S.Row(0) + C.Width);
        // From 1 MB up the pixels are a mapping of their own.
        EXPECT_EQ(S.Mapped(), size_t(C.Width) * size_t(C.Height) * 4 >= (size_t(1) << 20));
        uint32_t* Pixels = S.Data();
        const size_t Count = size_t(C.Width) * size_t(C.Height);
        size_t NonZero = 0;
        for (size_t I = 0; I < Count; ++I) NonZero += Pixels[I] != 0;
        EXPECT_EQ(NonZero, 0u);
        Pixels[0] = 0xFF123456;
        Pixels[Count - 1] = 0x80ABCDEF;
        EXPECT_EQ(S.Row(0)[0], 0xFF123456u);
        EXPECT_EQ(S.Row(C.Height - 1)[C.Width - 1], 0x80ABCDEFu);
    }
}

TEST(PixelImage, AnEmptySizeHoldsNoPixelsAndAnImpossibleOneIsRefused) {
    for (const TSizeCase& C : {TSizeCase{0, 5}, TSizeCase{5, 0}, TSizeCase{-3, 4}}) {
        const TPixelImage S(C.Width, C.Height);
        EXPECT_TRUE(S.Empty());
        EXPECT_EQ(S.Width(), 0);
        EXPECT_TRUE(S.View().Empty());
    }
    EXPECT_THROW(TPixelImage(1 << 30, 1 << 30), EOutOfResources);
    EXPECT_THROW(TPixelImage(INT32_MAX / 4 + 1, 1), EOutOfResources);
}

TEST(PixelImage, AMoveHandsThePixelsOverAndACopyHasItsOwn) {
    TPixelImage A(3, 2);
    A.Fill(0xFF010203);
    const uint32_t* At = A.Data();
    TPixelImage B = std::move(A);
    EXPECT_TRUE(A.Empty());
    EXPECT_EQ(B.Data(), At);
    TPixelImage C = TPixelImage::Copy(B.View());
    ASSERT_EQ(C.Width(), 3);
    ASSERT_EQ(C.Height(), 2);
    EXPECT_NE(C.Data(), B.Data());
    EXPECT_EQ(C.Row(1)[2], 0xFF010203u);
    B = std::move(C); // the old pixels of B go
    EXPECT_TRUE(C.Empty());
    EXPECT_EQ(B.Row(0)[0], 0xFF010203u);
    EXPECT_TRUE(TPixelImage::Copy(TPixelView{}).Empty());
}

TEST(PixelImage, AWindowSizedImageGivesBackAllItsMemoryWhenFreed) {
    // Images from 1 MB up are mappings of their own, in whole huge pages: freeing one must
    // unmap every page of it, the rounded-up tail too, and nothing else.
    constexpr uintptr_t HugePage = uintptr_t(2) << 20;
    for (const TSizeCase& C : SizeCases) {
        const size_t Bytes = size_t(C.Width) * size_t(C.Height) * 4;
        if (Bytes < (size_t(1) << 20)) continue;
        SCOPED_TRACE(std::to_string(C.Width) + "x" + std::to_string(C.Height));
        auto S = std::make_unique<TPixelImage>(C.Width, C.Height);
        ASSERT_TRUE(*S);
        const auto At = reinterpret_cast<uintptr_t>(S->Data());
        const TRange Whole{At, At + (Bytes + HugePage - 1) / HugePage * HugePage};
        ASSERT_TRUE(AnyMapped(Whole));
        TPixelImage Other(C.Width, C.Height);
        ASSERT_TRUE(Other);
        const auto OtherAt = reinterpret_cast<uintptr_t>(Other.Data());
        EXPECT_TRUE(OtherAt >= Whole.To || OtherAt + Bytes <= Whole.From)
            << "two images share pages";
        S.reset();
        EXPECT_FALSE(AnyMapped(Whole));
        // The other image is untouched by the first one's release.
        Other.Data()[Bytes / 4 - 1] = 0x010203;
        EXPECT_TRUE(AnyMapped({OtherAt, OtherAt + Bytes}));
    }
}

// A view of a part: its rows keep the whole image's pitch, its (0, 0) is the part's corner, and
// a part reaching past the image is cut to it.
TEST(PixelView, APartSharesThePixelsAtTheWholeImagesPitch) {
    TPixelImage S(7, 5);
    for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 7; ++X) S.Row(Y)[X] = uint32_t(Y * 16 + X);
    struct TPartCase {
        int X, Y, W, H;
        int Width, Height;
        uint32_t First; // the part's (0, 0), when not empty
    };
    const TPartCase Cases[] = {
        {2, 1, 3, 2, 3, 2, 0x12},                 // inside
        {0, 0, 7, 5, 7, 5, 0x00},                 // all of it
        {5, 3, 9, 9, 2, 2, 0x35},                 // past the right and the bottom
        {-2, -1, 4, 3, 2, 2, 0x00},               // before the left and the top
        {7, 0, 2, 2, 0, 0, 0},                    // right of it
        {1, 1, 0, 3, 0, 0, 0},                    // no width
        {2, 2, -1, 3, 0, 0, 0},                   // a negative width
        {1, 1, INT32_MAX, INT32_MAX, 6, 4, 0x11}, // sizes whose ends pass int
    };
    for (const TPartCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.X) + "," + std::to_string(C.Y) + " " + std::to_string(C.W) +
                     "x" + std::to_string(C.H));
        const TMutablePixelView P = S.View().Part(C.X, C.Y, C.W, C.H);
        EXPECT_EQ(P.Width, C.Width);
        EXPECT_EQ(P.Height, C.Height);
        if (C.Width == 0) {
            EXPECT_TRUE(P.Empty());
            continue;
        }
        EXPECT_EQ(P.Pitch, 7);
        EXPECT_EQ(P.At(0, 0), C.First);
        EXPECT_EQ(P.At(P.Width - 1, P.Height - 1),
                  C.First + uint32_t((P.Height - 1) * 16) + uint32_t(P.Width - 1));
        // A write through the part is a write to the image.
        P.At(0, 0) = 0xFFFFFFFF;
        EXPECT_EQ(S.Row(std::max(C.Y, 0))[std::max(C.X, 0)], 0xFFFFFFFFu);
        P.At(0, 0) = C.First;
    }
    // A part of a part is measured from the part.
    const TPixelView Inner = S.View().Part(1, 1, 5, 3).Part(1, 1, 9, 9);
    EXPECT_EQ(Inner.Width, 4);
    EXPECT_EQ(Inner.Height, 2);
    EXPECT_EQ(Inner.At(0, 0), 0x22u);
    EXPECT_TRUE(TPixelView{}.Part(0, 0, 1, 1).Empty());
}

// Enlarging: each pixel becomes a Factor x Factor block of its value, rows and columns alike;
// nothing for an empty source or a factor below 1. A source with a pitch of its own is read at it.
TEST(EnlargePixels, EachPixelBecomesABlockOfItsValue) {
    const int W = 3, H = 2;
    TPixelImage Whole(W + 2, H + 1);
    Whole.Fill(0xDEADBEEF);
    const TMutablePixelView Small = Whole.View().Part(1, 1, W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) Small.At(X, Y) = 0x40010203u * uint32_t(Y * W + X + 1);
    for (int Factor : {1, 2, 3}) {
        const TPixelImage Big = EnlargePixels(Small, Factor);
        ASSERT_EQ(Big.Width(), W * Factor);
        ASSERT_EQ(Big.Height(), H * Factor);
        for (int Y = 0; Y < Big.Height(); ++Y)
            for (int X = 0; X < Big.Width(); ++X)
                ASSERT_EQ(Big.Row(Y)[X], Small.At(X / Factor, Y / Factor))
                    << Factor << ": " << X << "," << Y;
    }
    EXPECT_TRUE(EnlargePixels(Small, 0).Empty());
    EXPECT_TRUE(EnlargePixels(TPixelView{}, 2).Empty());
}

TEST(EnlargePixels, BytesFollowThePixels) {
    const std::vector<uint8_t> Mask = {1, 0, 0, 0, 0, 1};
    EXPECT_EQ(EnlargeBytes(Mask, 3, 2, 2),
              (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0,
                                    0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1}));
    EXPECT_TRUE(EnlargeBytes(Mask, 2, 2, 2).empty()) << "not Width x Height bytes";
    EXPECT_TRUE(EnlargeBytes({}, 3, 2, 2).empty());
}
