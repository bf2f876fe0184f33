// Signed distance functions (negative inside, in pixels) and filling the shapes they describe.
#pragma once

#include <cmath>
#include <vector>

#include "Canvas.h"

namespace artwork {

constexpr float Pi = 3.14159265358979f;

struct TPointF {
    float X, Y;
};

float SdCircle(float X, float Y, float Cx, float Cy, float R);

// A box from (X0, Y0) to (X1, Y1) with corners rounded to radius R.
float SdBox(float X, float Y, float X0, float Y0, float X1, float Y1, float R);

// Unsigned distance to the segment a-b.
float DistSegment(float X, float Y, float Ax, float Ay, float Bx, float By);

// Signed distance to a closed polygon.
float SdPolygon(float X, float Y, const std::vector<TPointF>& V);

struct TBox {
    int X0, Y0, X1, Y1;
};

// Fills the shape given by sdf, sampling the distance at pixel centres.
template <class TSdf, class TPaint>
void Fill(TFloatCanvas& Cv, TBox Box, const TSdf& Sdf, const TPaint& Paint, float Opacity = 1) {
    for (int Y = std::max(Box.Y0, 0); Y < std::min(Box.Y1, Cv.Height()); ++Y)
        for (int X = std::max(Box.X0, 0); X < std::min(Box.X1, Cv.Width()); ++X) {
            const float Px = X + 0.5f, Py = Y + 0.5f;
            const float Cover = Clamp01(0.5f - Sdf(Px, Py));
            if (Cover > 0) Cv.Blend(X, Y, Paint(Px, Py), Cover * Opacity);
        }
}

template <class TSdf> TPointF Gradient(const TSdf& Sdf, float X, float Y) {
    const float E = 0.25f;
    const float Gx = Sdf(X + E, Y) - Sdf(X - E, Y), Gy = Sdf(X, Y + E) - Sdf(X, Y - E);
    const float Len = std::hypot(Gx, Gy);
    return Len > 1e-6f ? TPointF{Gx / Len, Gy / Len} : TPointF{0, 0};
}

// Lightens a surface facing the light (from the top left) and darkens one facing away.
TFloatColor ShadeByNormal(TFloatColor C, TPointF N, float Amount);

} // namespace artwork
