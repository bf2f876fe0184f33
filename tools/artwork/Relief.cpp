/*
 * Lights single samples of a height field: slopes become a surface normal, which drives a diffuse
 * term on the albedo and a highlight on the sheen. Raise decides beforehand which surface a sample
 * shows.
 */
#include "Relief.h"

#include <cmath>

namespace artwork {

namespace {

struct TLight {
    float X, Y, Z;
};

TLight Normalized(float X, float Y, float Z) {
    const float Len = std::sqrt(X * X + Y * Y + Z * Z);
    return {X / Len, Y / Len, Z / Len};
}

const TLight Light = Normalized(-0.5f, -0.65f, 0.75f);

} // namespace

TFloatColor ShadeSurface(const TReliefSample& S, float Dzdx, float Dzdy, float Power) {
    Dzdx = std::clamp(Dzdx, -2.5f, 2.5f);
    Dzdy = std::clamp(Dzdy, -2.5f, 2.5f);
    const float Len = std::sqrt(Dzdx * Dzdx + Dzdy * Dzdy + 1);
    const float Nx = -Dzdx / Len, Ny = -Dzdy / Len, Nz = 1 / Len;
    const float Diffuse = std::max(0.0f, Nx * Light.X + Ny * Light.Y + Nz * Light.Z);
    // Dividing by Light.Z makes level ground come out at 0.42 + 0.58 = 1, its plain albedo.
    const float Lit = 0.42f + 0.58f * Diffuse / Light.Z;
    const TLight Half = Normalized(Light.X, Light.Y, Light.Z + 1);
    const float Nh = std::max(0.0f, Nx * Half.X + Ny * Half.Y + Nz * Half.Z);
    // The highlight level ground would get is subtracted, so only tilted surfaces glint.
    const float Flat = std::pow(Half.Z, Power);
    const float Glint = std::max(0.0f, std::pow(Nh, Power) - Flat) / (1 - Flat);
    return Add(Scale(S.Albedo, Lit), Scale(S.Sheen, Glint * S.Shine));
}

void Raise(TReliefSample& Under, const TReliefSample& Object, float Sdf) {
    if (Sdf < 0 && Object.Z >= Under.Z) Under = Object;
}

} // namespace artwork
