#pragma once
// Pixel helpers for tests: images in memory, and comparisons that name the first mismatching
// pixel. On a mismatch the actual and expected images are saved as BMP files in the test
// temporary directory, and the message gives their paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"

namespace TestPixels {

// Fills S with ExpectedPixel(Fill): a colour with no alpha as drawn opaque.
inline void FillOpaque(TPixelImage& S, uint32_t Fill) {
    S.Fill((Fill >> 24) == 0 ? Fill | OpaqueAlpha : Fill);
}

// An image filled as FillOpaque fills it.
inline TPixelImage MakeImage(int W, int H, uint32_t Fill = 0) {
    TPixelImage S(W, H);
    FillOpaque(S, Fill);
    return S;
}

// The colour of a pixel, 0x00RRGGBB.
inline uint32_t GetPixel(TPixelView S, int X, int Y) { return S.At(X, Y) & 0xFFFFFF; }
inline void PutPixel(TMutablePixelView S, int X, int Y, uint32_t P) { S.At(X, Y) = P; }

inline TPixelImage CopyOf(TPixelView S) { return TPixelImage::Copy(S); }

inline std::string Hex(uint32_t P) {
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "0x%08X", P);
    return Buf;
}

inline std::string SaveForInspection(TPixelView S, const std::string& Suffix) {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = Info != nullptr ? std::string(Info->test_suite_name()) + "." + Info->name()
                                       : std::string("pixels");
    for (char& C : Name)
        if (C == '/' || C == ' ') C = '_';
    const std::string Path = ::testing::TempDir() + Name + "_" + Suffix + ".bmp";
    const std::vector<uint8_t> File = EncodeBmp(S, pf32bit, {});
    std::ofstream Out(Path, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
    return Out ? Path : std::string("(not saved)");
}

// What a pixel is expected to be: an expected value with no alpha (0x00RRGGBB) stands for that
// colour drawn opaque (0xFFRRGGBB); one with alpha is the whole pixel.
inline uint32_t ExpectedPixel(uint32_t E) { return (E >> 24) == 0 ? E | OpaqueAlpha : E; }

// Compares every pixel of Actual, all 32 bits, with Want(Expected(x, y)).
inline ::testing::AssertionResult PixelsMatchAs(TPixelView Actual,
                                                const std::function<uint32_t(int, int)>& Expected,
                                                uint32_t (*Want)(uint32_t)) {
    if (Actual.Empty()) return ::testing::AssertionFailure() << "no pixels";
    for (int Y = 0; Y < Actual.Height; ++Y)
        for (int X = 0; X < Actual.Width; ++X) {
            const uint32_t A = Actual.At(X, Y), E = Want(Expected(X, Y));
            if (A == E) continue;
            TPixelImage Wanted(Actual.Width, Actual.Height);
            for (int V = 0; V < Actual.Height; ++V)
                for (int U = 0; U < Actual.Width; ++U)
                    PutPixel(Wanted.View(), U, V, Want(Expected(U, V)));
            return ::testing::AssertionFailure()
                   << "first mismatch at (" << X << ", " << Y << "): actual " << Hex(A)
                   << ", expected " << Hex(E) << "; images: " << SaveForInspection(Actual, "actual")
                   << " " << SaveForInspection(Wanted.View(), "expected");
        }
    return ::testing::AssertionSuccess();
}

// An image whose pixel (x, y) is ExpectedPixel(Pixels[y * W + x]): colours with no alpha opaque,
// as a picture of 24 bits loads.
inline TPixelImage ImageFrom(int W, int H, const std::vector<uint32_t>& Pixels) {
    TPixelImage S(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            PutPixel(S.View(), X, Y, ExpectedPixel(Pixels[size_t(Y) * size_t(W) + X]));
    return S;
}

// Drawn pixels: every pixel of Actual, all 32 bits, against ExpectedPixel(Expected(x, y)).
inline ::testing::AssertionResult PixelsMatch(TPixelView Actual,
                                              const std::function<uint32_t(int, int)>& Expected) {
    return PixelsMatchAs(Actual, Expected, ExpectedPixel);
}

// Pixels as they are (a bitmap's as loaded): all 32 bits, against Expected(x, y) as it is.
inline ::testing::AssertionResult
ExactPixelsMatch(TPixelView Actual, const std::function<uint32_t(int, int)>& Expected) {
    return PixelsMatchAs(Actual, Expected, [](uint32_t E) { return E; });
}

// The same pixels, all 32 bits, and the same size.
inline ::testing::AssertionResult ImagesEqual(TPixelView Actual, TPixelView Expected) {
    if (Actual.Empty() || Expected.Empty()) return ::testing::AssertionFailure() << "no pixels";
    if (Actual.Width != Expected.Width || Actual.Height != Expected.Height)
        return ::testing::AssertionFailure()
               << "size " << Actual.Width << "x" << Actual.Height << ", expected " << Expected.Width
               << "x" << Expected.Height;
    return ExactPixelsMatch(Actual, [&](int X, int Y) { return Expected.At(X, Y); });
}

} // namespace TestPixels
