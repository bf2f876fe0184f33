#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "graphics/Surface.h"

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

TEST(SurfaceTest, ANewImageIsBlackWithRowsOfItsWidthAndTakesWritesToItsLastPixel) {
    for (const TSizeCase& C : SizeCases) {
        SCOPED_TRACE(std::to_string(C.Width) + "x" + std::to_string(C.Height));
        SurfacePtr S = CreateSurface(C.Width, C.Height);
        ASSERT_TRUE(S);
        ASSERT_EQ(S->w, C.Width);
        ASSERT_EQ(S->h, C.Height);
        ASSERT_EQ(S->pitch, C.Width * 4);
        ASSERT_EQ(S->format->format, SDL_PIXELFORMAT_RGB888);
        auto* Pixels = static_cast<uint32_t*>(S->pixels);
        const size_t Count = size_t(C.Width) * size_t(C.Height);
        size_t NonBlack = 0;
        for (size_t I = 0; I < Count; ++I) NonBlack += (Pixels[I] & 0xFFFFFF) != 0;
        EXPECT_EQ(NonBlack, 0u);
        Pixels[0] = 0x123456;
        Pixels[Count - 1] = 0xABCDEF;
        EXPECT_EQ(Pixels[0], 0x123456u);
        EXPECT_EQ(Pixels[Count - 1], 0xABCDEFu);
    }
}

TEST(SurfaceTest, AWindowSizedImageGivesBackAllItsMemoryWhenFreed) {
    // Images from 1 MB up are mappings of their own, in whole huge pages: freeing one must
    // unmap every page of it, the rounded-up tail too, and nothing else.
    constexpr uintptr_t HugePage = uintptr_t(2) << 20;
    for (const TSizeCase& C : SizeCases) {
        const size_t Bytes = size_t(C.Width) * size_t(C.Height) * 4;
        if (Bytes < (size_t(1) << 20)) continue;
        SCOPED_TRACE(std::to_string(C.Width) + "x" + std::to_string(C.Height));
        SurfacePtr S = CreateSurface(C.Width, C.Height);
        ASSERT_TRUE(S);
        const auto At = reinterpret_cast<uintptr_t>(S->pixels);
        const TRange Whole{At, At + (Bytes + HugePage - 1) / HugePage * HugePage};
        ASSERT_TRUE(AnyMapped(Whole));
        SurfacePtr Other = CreateSurface(C.Width, C.Height);
        ASSERT_TRUE(Other);
        const auto OtherAt = reinterpret_cast<uintptr_t>(Other->pixels);
        EXPECT_TRUE(OtherAt >= Whole.To || OtherAt + Bytes <= Whole.From)
            << "two images share pages";
        S.reset();
        EXPECT_FALSE(AnyMapped(Whole));
        // The other image is untouched by the first one's release.
        static_cast<uint32_t*>(Other->pixels)[Bytes / 4 - 1] = 0x010203;
        EXPECT_TRUE(AnyMapped({OtherAt, OtherAt + Bytes}));
    }
}

// Enlarging: each pixel becomes a Factor x Factor block of its colour, rows and columns alike;
// nothing for an empty source or a factor below 1.
TEST(EnlargeSurface, EachPixelBecomesABlockOfItsColour) {
    const int W = 3, H = 2;
    SurfacePtr Small = CreateSurface(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) Row(Small.get(), Y)[X] = uint32_t(0x010203 * (Y * W + X + 1));
    for (int Factor : {1, 2, 3}) {
        SurfacePtr Big = EnlargeSurface(Small.get(), Factor);
        ASSERT_EQ(Big->w, W * Factor);
        ASSERT_EQ(Big->h, H * Factor);
        for (int Y = 0; Y < Big->h; ++Y)
            for (int X = 0; X < Big->w; ++X)
                ASSERT_EQ(Row(Big.get(), Y)[X], Row(Small.get(), Y / Factor)[X / Factor])
                    << Factor << ": " << X << "," << Y;
    }
    EXPECT_EQ(EnlargeSurface(Small.get(), 0), nullptr);
    EXPECT_EQ(EnlargeSurface(nullptr, 2), nullptr);
}

TEST(EnlargeSurface, BytesFollowThePixels) {
    const std::vector<uint8_t> Mask = {1, 0, 0, 0, 0, 1};
    EXPECT_EQ(EnlargeBytes(Mask, 3, 2, 2),
              (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0,
                                    0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1}));
    EXPECT_TRUE(EnlargeBytes(Mask, 2, 2, 2).empty()) << "not Width x Height bytes";
    EXPECT_TRUE(EnlargeBytes({}, 3, 2, 2).empty());
}
