/*
 * Turns a float canvas into 8-bit images without alpha. The conversions differ in what becomes of
 * a pixel's alpha: it is ignored, cut at one half, or used to mix the pixel over a colour the
 * caller supplies.
 */
#include "Canvas.h"

namespace artwork {

TPixels MakePixels(int W, int H, TRgb8 Fill) {
    return {W, H, std::vector<TRgb8>(std::size_t(W) * H, Fill)};
}

TPixels Opaque(const TFloatCanvas& Cv) {
    TPixels P = MakePixels(Cv.Width(), Cv.Height());
    for (int Y = 0; Y < Cv.Height(); ++Y)
        for (int X = 0; X < Cv.Width(); ++X) P.At(X, Y) = To8(Cv.At(X, Y));
    return P;
}

TPixels KeyedHard(const TFloatCanvas& Cv) {
    TPixels P = MakePixels(Cv.Width(), Cv.Height());
    for (int Y = 0; Y < Cv.Height(); ++Y)
        for (int X = 0; X < Cv.Width(); ++X)
            P.At(X, Y) = Cv.Alpha(X, Y) >= 0.5f ? To8(Cv.At(X, Y)) : Lime;
    return P;
}

TPixels KeyedOver(const TFloatCanvas& Cv, const std::function<TFloatColor(int, int)>& Beneath) {
    TPixels P = MakePixels(Cv.Width(), Cv.Height());
    for (int Y = 0; Y < Cv.Height(); ++Y)
        for (int X = 0; X < Cv.Width(); ++X) {
            const float A = Cv.Alpha(X, Y);
            // Coverage under 2% becomes the key colour itself; mixed, it would be a pixel that
            // almost matches the background but no longer equals Lime.
            if (A < 0.02f) {
                P.At(X, Y) = Lime;
                continue;
            }
            P.At(X, Y) = To8(Mix(Beneath(X, Y), Cv.At(X, Y), Clamp01(A)));
        }
    return P;
}

} // namespace artwork
