// Colours, an RGBA float canvas to draw on, and the 8-bit images the files store.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace artwork {

struct TFloatColor {
    float R = 0, G = 0, B = 0; // 0..255
};

constexpr TFloatColor Hex(std::uint32_t V) {
    return {float((V >> 16) & 255), float((V >> 8) & 255), float(V & 255)};
}

constexpr TFloatColor White = Hex(0xFFFFFF);
constexpr TFloatColor Black = Hex(0x000000);
constexpr TFloatColor MetalSheen = Hex(0xFFEAB8);

inline TFloatColor Mix(TFloatColor A, TFloatColor B, float T) {
    return {A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T};
}
inline TFloatColor Scale(TFloatColor C, float K) { return {C.R * K, C.G * K, C.B * K}; }
inline TFloatColor Add(TFloatColor A, TFloatColor B) { return {A.R + B.R, A.G + B.G, A.B + B.B}; }
inline TFloatColor Lighten(TFloatColor C, float T) { return Mix(C, White, T); }
inline TFloatColor Darken(TFloatColor C, float T) { return Mix(C, Black, T); }

inline float Clamp01(float V) { return std::clamp(V, 0.0f, 1.0f); }
inline float Smooth(float E0, float E1, float V) {
    const float T = Clamp01((V - E0) / (E1 - E0));
    return T * T * (3 - 2 * T);
}

struct TRgb8 {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const TRgb8&, const TRgb8&) = default;
};

constexpr TRgb8 PureRed{255, 0, 0};
constexpr TRgb8 Lime{0, 255, 0};

inline std::uint8_t Channel8(float V) {
    return std::uint8_t(std::lround(std::clamp(V, 0.0f, 255.0f)));
}
inline TRgb8 To8(TFloatColor C) { return {Channel8(C.R), Channel8(C.G), Channel8(C.B)}; }
inline TFloatColor FromRgb8(TRgb8 C) { return {float(C.R), float(C.G), float(C.B)}; }

class TFloatCanvas {
public:
    TFloatCanvas(int W, int H, TFloatColor Fill = {}, float Alpha = 0)
        : FW(W), FH(H), FColor(std::size_t(W) * H, Fill), FAlpha(std::size_t(W) * H, Alpha) {}

    int Width() const { return FW; }
    int Height() const { return FH; }
    bool Contains(int X, int Y) const { return X >= 0 && Y >= 0 && X < FW && Y < FH; }
    TFloatColor& At(int X, int Y) { return FColor[Index(X, Y)]; }
    TFloatColor At(int X, int Y) const { return FColor[Index(X, Y)]; }
    float& Alpha(int X, int Y) { return FAlpha[Index(X, Y)]; }
    float Alpha(int X, int Y) const { return FAlpha[Index(X, Y)]; }

    // Composites colour c with coverage a over the pixel.
    void Blend(int X, int Y, TFloatColor C, float A) {
        if (!Contains(X, Y) || A <= 0) return;
        A = std::min(A, 1.0f);
        float& Da = Alpha(X, Y);
        TFloatColor& Dc = At(X, Y);
        const float Oa = A + Da * (1 - A);
        Dc = Scale(Add(Scale(C, A), Scale(Dc, Da * (1 - A))), 1 / Oa);
        Da = Oa;
    }
    void Set(int X, int Y, TFloatColor C, float A = 1) {
        if (!Contains(X, Y)) return;
        At(X, Y) = C;
        Alpha(X, Y) = A;
    }

private:
    std::size_t Index(int X, int Y) const { return std::size_t(Y) * FW + X; }

    int FW, FH;
    std::vector<TFloatColor> FColor;
    std::vector<float> FAlpha;
};

// An image as stored in a file: 8 bits per channel, no alpha.
struct TPixels {
    int W = 0, H = 0;
    std::vector<TRgb8> Px;
    TRgb8& At(int X, int Y) { return Px[std::size_t(Y) * W + X]; }
    TRgb8 At(int X, int Y) const { return Px[std::size_t(Y) * W + X]; }
};

TPixels MakePixels(int W, int H, TRgb8 Fill = {});

// An opaque canvas as 8-bit pixels.
TPixels Opaque(const TFloatCanvas& Cv);

// Lime where a pixel is less than half covered, the pixel's own colour elsewhere. Used for edges
// whose partly covered pixels have already been blended against a dark outline.
TPixels KeyedHard(const TFloatCanvas& Cv);

// Lime where nothing is drawn; partly covered pixels are blended against the colour that will
// lie beneath them on screen.
TPixels KeyedOver(const TFloatCanvas& Cv, const std::function<TFloatColor(int, int)>& Beneath);

} // namespace artwork
