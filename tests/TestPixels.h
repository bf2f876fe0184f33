#pragma once
// Pixel helpers for tests: 32-bit XRGB surfaces in memory, and comparisons that name the first
// mismatching pixel. On a mismatch the actual and expected images are saved as BMP files in the
// test temporary directory, and the message gives their paths.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"

namespace TestPixels {

inline SurfacePtr MakeSurface(int W, int H, uint32_t Fill = 0) {
    SurfacePtr S = CreateSurface(W, H);
    SDL_FillRect(S.get(), nullptr, Fill);
    return S;
}

inline uint32_t* PixelRow(SDL_Surface* S, int Y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(S->pixels) + ptrdiff_t(Y) * S->pitch);
}

inline uint32_t GetPixel(SDL_Surface* S, int X, int Y) { return PixelRow(S, Y)[X] & 0xFFFFFF; }
inline void PutPixel(SDL_Surface* S, int X, int Y, uint32_t P) { PixelRow(S, Y)[X] = P; }

// A surface whose pixel (x, y) is Pixels[y * W + x].
inline SurfacePtr SurfaceFrom(int W, int H, const std::vector<uint32_t>& Pixels) {
    SurfacePtr S = CreateSurface(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) PutPixel(S.get(), X, Y, Pixels[size_t(Y) * size_t(W) + X]);
    return S;
}

inline SurfacePtr CopyOf(SDL_Surface* S) {
    SurfacePtr C = CreateSurface(S->w, S->h);
    for (int Y = 0; Y < S->h; ++Y)
        for (int X = 0; X < S->w; ++X) PutPixel(C.get(), X, Y, GetPixel(S, X, Y));
    return C;
}

inline std::string Hex(uint32_t P) {
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "0x%06X", P);
    return Buf;
}

inline std::string SaveForInspection(SDL_Surface* S, const std::string& Suffix) {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = Info != nullptr ? std::string(Info->test_suite_name()) + "." + Info->name()
                                       : std::string("pixels");
    for (char& C : Name)
        if (C == '/' || C == ' ') C = '_';
    const std::string Path = ::testing::TempDir() + Name + "_" + Suffix + ".bmp";
    return SDL_SaveBMP(S, Path.c_str()) == 0 ? Path : std::string("(not saved)");
}

// Compares every pixel of Actual with Expected(x, y), the low 24 bits only.
inline ::testing::AssertionResult PixelsMatch(SDL_Surface* Actual,
                                              const std::function<uint32_t(int, int)>& Expected) {
    if (Actual == nullptr) return ::testing::AssertionFailure() << "no surface";
    for (int Y = 0; Y < Actual->h; ++Y)
        for (int X = 0; X < Actual->w; ++X) {
            const uint32_t A = GetPixel(Actual, X, Y), E = Expected(X, Y) & 0xFFFFFF;
            if (A == E) continue;
            SurfacePtr Want = CreateSurface(Actual->w, Actual->h);
            for (int V = 0; V < Actual->h; ++V)
                for (int U = 0; U < Actual->w; ++U) PutPixel(Want.get(), U, V, Expected(U, V));
            return ::testing::AssertionFailure()
                   << "first mismatch at (" << X << ", " << Y << "): actual " << Hex(A)
                   << ", expected " << Hex(E) << "; images: " << SaveForInspection(Actual, "actual")
                   << " " << SaveForInspection(Want.get(), "expected");
        }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SurfacesEqual(SDL_Surface* Actual, SDL_Surface* Expected) {
    if (Actual == nullptr || Expected == nullptr)
        return ::testing::AssertionFailure() << "missing surface";
    if (Actual->w != Expected->w || Actual->h != Expected->h)
        return ::testing::AssertionFailure() << "size " << Actual->w << "x" << Actual->h
                                             << ", expected " << Expected->w << "x" << Expected->h;
    return PixelsMatch(Actual, [&](int X, int Y) { return GetPixel(Expected, X, Y); });
}

} // namespace TestPixels
