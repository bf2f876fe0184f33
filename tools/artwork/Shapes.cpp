/*
 * Distance functions for drawing shapes, plus a tint by surface direction. The signed ones fall
 * below zero inside, and the polygon's builds on the segment's.
 */
#include "Shapes.h"

#include <algorithm>
#include <limits>

namespace artwork {

float SdCircle(float X, float Y, float Cx, float Cy, float R) {
    return std::hypot(X - Cx, Y - Cy) - R;
}

float SdBox(float X, float Y, float X0, float Y0, float X1, float Y1, float R) {
    const float Cx = (X0 + X1) / 2, Cy = (Y0 + Y1) / 2;
    // Measured from the box shrunk by R; subtracting R at the end rounds the corners.
    const float Qx = std::fabs(X - Cx) - ((X1 - X0) / 2 - R);
    const float Qy = std::fabs(Y - Cy) - ((Y1 - Y0) / 2 - R);
    return std::hypot(std::max(Qx, 0.0f), std::max(Qy, 0.0f)) + std::min(std::max(Qx, Qy), 0.0f) -
           R;
}

float DistSegment(float X, float Y, float Ax, float Ay, float Bx, float By) {
    const float Px = X - Ax, Py = Y - Ay, Dx = Bx - Ax, Dy = By - Ay;
    const float Len2 = Dx * Dx + Dy * Dy;
    // A segment of zero length counts as its start point.
    const float T = Len2 > 0 ? Clamp01((Px * Dx + Py * Dy) / Len2) : 0;
    return std::hypot(Px - Dx * T, Py - Dy * T);
}

float SdPolygon(float X, float Y, const std::vector<TPointF>& V) {
    float D = std::numeric_limits<float>::max();
    bool Inside = false;
    for (std::size_t I = 0, J = V.size() - 1; I < V.size(); J = I++) {
        D = std::min(D, DistSegment(X, Y, V[J].X, V[J].Y, V[I].X, V[I].Y));
        // Counts edges crossed to the right. Comparing both ends with Y skips horizontal edges,
        // which would divide by zero.
        if ((V[I].Y > Y) != (V[J].Y > Y) &&
            X < (V[J].X - V[I].X) * (Y - V[I].Y) / (V[J].Y - V[I].Y) + V[I].X)
            Inside = !Inside;
    }
    return Inside ? -D : D;
}

TFloatColor ShadeByNormal(TFloatColor C, TPointF N, float Amount) {
    // Positive towards the top left: N = (-1, 0) gives 0.707.
    const float Facing = (-N.X - N.Y) * 0.70710678f;
    return Facing > 0 ? Lighten(C, Facing * Amount) : Darken(C, -Facing * Amount);
}

} // namespace artwork
