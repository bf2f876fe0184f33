// The picture skin: one 800x600 picture of the whole window in deep teal and bronze, whose pure
// red margin gives the window its outline, and a jewel close button.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Files.h"
#include "Lettering.h"
#include "Noise.h"
#include "Quantizer.h"
#include "Relief.h"
#include "Shapes.h"
#include "Skins.h"

namespace artwork::picture {

namespace {

constexpr int W = 800;
constexpr int H = 600;

constexpr float InsetX = 6;   // margin along the sides
constexpr float InsetY = 5;   // margin along the top and bottom
constexpr float Block = 32;   // corner blocks reach from 2 px to here
constexpr float Notch = 7;    // radius of the notch cut into three corner blocks
constexpr float Scallop = 21; // and where a scallop is cut into their outer edges

// The content area inside the frame.
constexpr float HoleX0 = 26, HoleY0 = 40, HoleX1 = 774, HoleY1 = 576;

// Profile of the frame: a bead along the outline, a flat field, a gilt fillet along the content.
constexpr float BeadWidth = 7.5f;
constexpr float FilletWidth = 5.5f;

// Middle lines of the field, where its pearls sit.
constexpr float PearlTop = (InsetY + BeadWidth + HoleY0 - FilletWidth) / 2;
constexpr float PearlBottom = (InsetY + BeadWidth + (H - HoleY1) - FilletWidth) / 2;
constexpr float PearlSide = (InsetX + BeadWidth + HoleX0 - FilletWidth) / 2;

// Seat of the close button, which the component draws at (685, 24) with 83x83 frames.
constexpr float SeatX = 685 + 41.5f, SeatY = 24 + 41.5f;
constexpr float SeatOuter = 44, SeatRecess = 37.5f;

// Title plate at the top centre.
constexpr float PlateX0 = 264, PlateY0 = 3, PlateX1 = 536, PlateY1 = 50;

constexpr TFloatColor Outline = Hex(0x1A0F06);
constexpr TFloatColor BronzeField = Hex(0x6E4A22);
constexpr TFloatColor BronzeBead = Hex(0xA57A3E);
constexpr TFloatColor Gilt = Hex(0xC29A55);
constexpr TFloatColor PlateBronze = Hex(0x9C7138);
constexpr TFloatColor TealMid = Hex(0x175660);
constexpr TFloatColor TealDeep = Hex(0x0B3239);
constexpr TFloatColor PanelInner = Hex(0x0A2A30);
constexpr TFloatColor Recess = Hex(0x0E1B1C);
constexpr TFloatColor TealSheen = Hex(0xBFEFEA);

struct TRectF {
    float X0, Y0, X1, Y1;
};

// The panel on the left and the three plates at the bottom right.
constexpr TRectF Panel{48, 74, 482, 552};
constexpr std::array<TRectF, 3> Plates{TRectF{506, 455, 769, 499}, TRectF{506, 504, 769, 536},
                                       TRectF{506, 541, 769, 573}};
constexpr float EmblemX = 637.5f, EmblemY = 280, EmblemR = 100;

float TitlePlate(float X, float Y) {
    float D = SdBox(X, Y, PlateX0, PlateY0, PlateX1, PlateY1, 12);
    // Concave notches at the lower corners give it the shape of a cartouche.
    D = std::max(D, -SdCircle(X, Y, PlateX0, PlateY1, 10));
    D = std::max(D, -SdCircle(X, Y, PlateX1, PlateY1, 10));
    return D;
}

// The window's outline: negative inside the window, positive in the margin.
float Silhouette(float X, float Y) {
    float D = SdBox(X, Y, InsetX, InsetY, W - InsetX, H - InsetY, 0);
    const bool Left = X < W / 2.0f, Top = Y < H / 2.0f;
    const float U = Left ? X : W - X, V = Top ? Y : H - Y;
    float CornerDist = SdBox(U, V, 2, 2, Block, Block, 0);
    if (!(Left && Top)) {
        CornerDist = std::max(CornerDist, -SdCircle(U, V, 2, 2, Notch));
        CornerDist = std::max(CornerDist, -SdCircle(U, V, Scallop, 1, 3.5f));
        CornerDist = std::max(CornerDist, -SdCircle(U, V, 1, Scallop, 3.5f));
    }
    D = std::min(D, CornerDist);
    D = std::min(D, TitlePlate(X, Y));
    return D;
}

bool InMargin(int X, int Y) { return Silhouette(X + 0.5f, Y + 0.5f) > 0; }

float Hole(float X, float Y) { return SdBox(X, Y, HoleX0, HoleY0, HoleX1, HoleY1, 5); }

const std::vector<std::array<TPointF, 2>>& TitleSegments() {
    static const std::vector<std::array<TPointF, 2>> Segs = [] {
        const float Height = 17, Spacing = 0.42f;
        const float Width = WordWidth("KORVEL", Height, Spacing);
        return WordSegments("KORVEL", (PlateX0 + PlateX1) / 2 - Width / 2, 12, Height, Spacing);
    }();
    return Segs;
}

const std::vector<TPointF>& StarPolygon() {
    static const std::vector<TPointF> Star = [] {
        std::vector<TPointF> Pts;
        for (int I = 0; I < 16; ++I) {
            const float A = -Pi / 2 + I * Pi / 8;
            const float R = I % 4 == 0 ? 86.0f : I % 2 == 0 ? 56.0f : 20.0f;
            Pts.push_back({EmblemX + R * std::cos(A), EmblemY + R * std::sin(A)});
        }
        return Pts;
    }();
    return Star;
}

// A groove cut into a surface along the zero line of some distance: depth at its middle.
float Groove(float Dist, float HalfWidth, float Depth) {
    const float T = Clamp01(1 - std::fabs(Dist) / HalfWidth);
    return -Depth * T * T * (3 - 2 * T);
}

// A dome of height `Height` over a disc of radius R.
float Dome(float Dist, float R, float Height) {
    const float T = Clamp01(1 - Dist / R);
    return Height * std::sqrt(T * (2 - T));
}

// Shade of a cast shadow where the object's distance, moved towards the light, is inside it.
float ShadowFrom(float ShiftedSdf, float Softness) {
    return Clamp01((Softness - ShiftedSdf) / (2 * Softness));
}

TReliefSample Content(float X, float Y) {
    TReliefSample S;
    const float Cx = (HoleX0 + HoleX1) / 2, Cy = (HoleY0 + HoleY1) / 2;
    const float Vx = (X - Cx) / 420, Vy = (Y - Cy) / 300;
    const float Vignette = Clamp01(std::sqrt(Vx * Vx + Vy * Vy));
    S.Albedo = Mix(TealMid, TealDeep, Vignette * Vignette);
    const float Cloud = Fbm(X / 90, Y / 90, 5, 4);
    S.Albedo = Scale(S.Albedo, 1 + 0.06f * Cloud);
    // A faint damask: four-petalled flowers on a diamond grid, a shade lighter than the ground.
    const float Gu = (X + Y) / 36, Gv = (X - Y) / 36;
    const float Fu = Gu - std::round(Gu), Fv = Gv - std::round(Gv);
    const float R = std::hypot(Fu, Fv) * 36, A = std::atan2(Fv, Fu);
    const float Petal = 11 * (0.4f + 0.6f * std::fabs(std::cos(2 * A)));
    const float Flower = Smooth(-2.5f, 2.5f, Petal - R) * Smooth(0, 3, R);
    S.Albedo = Lighten(S.Albedo, 0.035f * Flower);
    S.Shine = 0.08f;
    S.Sheen = TealSheen;
    return S;
}

// Distance to the nearest pearl of a row along the line `Across` = C, one every `Spacing` pixels.
float PearlDistance(float Along, float Across, float C, float Spacing) {
    const float Nearest = std::round(Along / Spacing) * Spacing;
    return std::hypot(Along - Nearest, Across - C);
}

TReliefSample Frame(float X, float Y, float Depth, float FromHole) {
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.5f;
    // Brushed field: the strokes run along each side of the frame and meet in mitres.
    const float ToSide = std::min(X, W - X), ToEnd = std::min(Y, H - Y);
    const bool Horizontal = ToEnd / HoleY0 < ToSide / HoleX0;
    const float Streak = Horizontal ? Fbm(X / 70, Y / 0.9f, 13, 3) : Fbm(X / 0.9f, Y / 70, 13, 3);
    S.Albedo = Scale(BronzeField, 1 + 0.09f * Streak);
    S.Z = 1.8f + 0.04f * Streak;

    // A row of pearls along the middle of the field, with an engraved line either side.
    const float Mid = Horizontal ? (Y < H / 2.0f ? PearlTop : H - PearlBottom)
                                 : (X < W / 2.0f ? PearlSide : W - PearlSide);
    const float Along = Horizontal ? X - W / 2.0f : Y - H / 2.0f, Across = Horizontal ? Y : X;
    const bool TopBand = Horizontal && Y < H / 2.0f; // the wide one
    const float PearlR = TopBand ? 3.0f : 2.3f;
    const float Pearl = PearlDistance(Along, Across, Mid, TopBand ? 11 : 9);
    if (TopBand) S.Z += Groove(std::fabs(Across - Mid) - 6.5f, 0.8f, 0.45f);
    if (Pearl < PearlR) {
        S.Z += Dome(Pearl, PearlR, 1.5f);
        S.Albedo = Mix(BronzeBead, Gilt, 0.5f);
    }

    // Outer bead along the outline.
    if (Depth < BeadWidth) {
        const float T = Clamp01((Depth - 1.2f) / (BeadWidth - 1.2f));
        S.Z = 1.0f + 2.2f * std::sin(Pi * T);
        S.Albedo = BronzeBead;
    }
    // Gilt fillet along the content area.
    if (FromHole < FilletWidth) {
        const float T = Clamp01(FromHole / FilletWidth);
        S.Z = 0.8f + 1.4f * std::sin(Pi * T);
        S.Albedo = Gilt;
    }
    return S;
}

TReliefSample CornerBlock(float U, float V, bool Ornament) {
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.5f;
    if (!Ornament) {
        // A calm plate for the icon, bevelled only where it meets the frame.
        S.Albedo = Hex(0x8A6232);
        S.Z = 3.0f + 0.4f * Smooth(0, 3, Block - std::max(U, V));
        return S;
    }
    S.Albedo = PlateBronze;
    S.Z = 3.0f + 0.6f * Smooth(0, 3, -SdBox(U, V, 2, 2, Block, Block, 0));
    // A rosette of eight petals around a boss.
    const float C = (2 + Block) / 2, Dx = U - C, Dy = V - C;
    const float R = std::hypot(Dx, Dy), A = std::atan2(Dy, Dx);
    const float Petal = 11.5f * (0.7f + 0.3f * std::fabs(std::cos(4 * A)));
    if (R < Petal) {
        S.Z = 3.6f + Dome(R, Petal, 2.6f) * (0.75f + 0.25f * std::fabs(std::cos(4 * A)));
        S.Albedo = Mix(Gilt, PlateBronze, R / Petal * 0.6f);
    }
    if (R < 4) {
        S.Z += Dome(R, 4, 1.6f);
        S.Albedo = Hex(0xD8B46A);
    }
    return S;
}

TReliefSample Plate(float X, float Y) {
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.5f;
    const float D = TitlePlate(X, Y);
    S.Z = 3.2f + 1.2f * Smooth(0, 4, -D);
    // Brushed metal, streaks running along the plate.
    S.Albedo = Scale(PlateBronze, 1 + 0.08f * Fbm(X / 40, Y / 1.3f, 23, 3));
    S.Z += Groove(D + 6, 0.8f, 0.5f);
    if (X > PlateX0 + 20 && X < PlateX1 - 20 && Y > 8 && Y < 34) {
        const float Dist = DistSegments(X, Y, TitleSegments());
        if (Dist < 2.4f) {
            S.Z += Groove(Dist, 2.4f, 1.3f);
            S.Albedo = Mix(S.Albedo, Hex(0x2A1A0A), Clamp01(1.4f - Dist / 2.2f));
        }
    }
    return S;
}

TReliefSample Seat(float X, float Y) {
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.55f;
    const float R = std::hypot(X - SeatX, Y - SeatY);
    if (R > SeatRecess) {
        // A rim that rounds up from the outside and falls steeply into the recess.
        const float T = Clamp01((SeatOuter - R) / (SeatOuter - SeatRecess));
        S.Z = 2.0f + 2.4f * std::sin(Pi / 2 * std::min(T / 0.55f, 1.0f)) + 0.5f * T;
        S.Albedo = Mix(BronzeBead, Gilt, T * 0.5f);
        S.Z += Groove(R - (SeatOuter - 3), 0.7f, 0.4f);
    } else {
        S.Z = -1.0f;
        S.Albedo = Recess;
        S.Shine = 0.1f;
        // The recess's own rim throws a soft shadow into it.
        const float Shadow =
            ShadowFrom(SeatRecess - std::hypot(X - 2 - SeatX, Y - 2.6f - SeatY), 1.5f);
        S.Albedo = Darken(S.Albedo, 0.4f * (1 - Shadow) * Clamp01((R - 30) / 7));
    }
    return S;
}

TReliefSample PanelFrame(float X, float Y, const TRectF& R, float Width, float Radius) {
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.5f;
    const float D = -SdBox(X, Y, R.X0, R.Y0, R.X1, R.Y1, Radius);
    const float T = Clamp01(D / Width);
    S.Z = 1.4f + 1.3f * std::sin(Pi * T);
    S.Albedo = Mix(BronzeBead, Gilt, 0.35f);
    return S;
}

TReliefSample Emblem(float X, float Y, TReliefSample S) {
    const float R = std::hypot(X - EmblemX, Y - EmblemY);
    if (R > EmblemR + 3) return S;
    // Two engraved rings with ticks between them.
    S.Z += Groove(R - EmblemR, 1.0f, 0.6f) + Groove(R - (EmblemR - 10), 0.8f, 0.5f);
    const float A = std::atan2(Y - EmblemY, X - EmblemX);
    const float Tick = std::fabs(std::remainder(A, Pi / 12)) * R;
    if (R > EmblemR - 9 && R < EmblemR - 1) S.Z += Groove(Tick, 0.8f, 0.45f);
    // A faceted compass star: height rises with the distance from its edge, which leaves ridges.
    const float D = SdPolygon(X, Y, StarPolygon());
    if (D < 0) {
        // The four long points in bronze, the short ones in a lighter teal.
        const int Spoke = int(std::lround((A + Pi / 2) / (Pi / 4))) & 7;
        S.Z += std::min(-D, 12.0f) * 0.35f + 0.2f;
        S.Albedo = Spoke % 2 == 0 ? Hex(0xA8844A) : Hex(0x2A6E72);
        S.Shine = Spoke % 2 == 0 ? 0.5f : 0.2f;
        S.Sheen = MetalSheen;
    }
    if (R < 9) {
        S.Z += Dome(R, 9, 3.0f);
        S.Albedo = Gilt;
        S.Shine = 0.6f;
        S.Sheen = MetalSheen;
    }
    return S;
}

TReliefSample Picture(float X, float Y) {
    const float Sil = Silhouette(X, Y);
    if (Sil > 0) return {0, Outline, 0, White, true};
    const float Depth = -Sil;
    const float HoleDist = Hole(X, Y);
    TReliefSample S = HoleDist < 0 ? Content(X, Y) : Frame(X, Y, Depth, HoleDist);

    if (HoleDist < 0) {
        // Shadow of the frame, the panel and the plates; ambient darkening along the frame.
        float Shade = 0.55f * ShadowFrom(-Hole(X - 3, Y - 4), 2.5f);
        Shade = std::max(Shade, 0.25f * Clamp01(1 + HoleDist / 10));
        S = Emblem(X, Y, S);
        const float PanelDist = SdBox(X, Y, Panel.X0, Panel.Y0, Panel.X1, Panel.Y1, 6);
        Shade = std::max(
            Shade,
            0.45f * ShadowFrom(SdBox(X - 2, Y - 3, Panel.X0, Panel.Y0, Panel.X1, Panel.Y1, 6), 2));
        if (PanelDist < -9) {
            // The panel's recessed field, shadowed under its top-left frame.
            const float Glow = Clamp01(
                1 - std::hypot((X - (Panel.X0 + Panel.X1) / 2) / 260, (Y - Panel.Y0 - 126) / 330));
            S.Albedo = Mix(PanelInner, Hex(0x12434A), Glow * Glow * 0.8f);
            S.Z = -0.6f;
            S.Shine = 0.05f;
            const float Inner = SdBox(X - 2.5f, Y - 3.5f, Panel.X0 + 9, Panel.Y0 + 9, Panel.X1 - 9,
                                      Panel.Y1 - 9, 3);
            Shade = 0.5f * ShadowFrom(-Inner, 2.5f);
        }
        for (const TRectF& P : Plates) {
            const float D = SdBox(X - 2, Y - 3, P.X0, P.Y0, P.X1, P.Y1, 6);
            Shade = std::max(Shade, 0.45f * ShadowFrom(D, 2));
        }
        S.Albedo = Darken(S.Albedo, Shade);
        if (PanelDist < 0 && PanelDist >= -9) Raise(S, PanelFrame(X, Y, Panel, 9, 6), PanelDist);
        for (const TRectF& P : Plates) {
            const float D = SdBox(X, Y, P.X0, P.Y0, P.X1, P.Y1, 6);
            if (D >= 0) continue;
            TReliefSample PlateDist;
            PlateDist.Sheen = MetalSheen;
            PlateDist.Shine = 0.5f;
            PlateDist.Z = 1.5f + 1.5f * Smooth(0, 3.5f, -D);
            PlateDist.Albedo = Scale(PlateBronze, 1 + 0.07f * Fbm(X / 50, Y / 1.2f, 29, 3));
            PlateDist.Z += Groove(D + 6, 0.7f, 0.4f);
            // Rivets at both ends.
            const float Cy = (P.Y0 + P.Y1) / 2;
            const float Rivet =
                std::min(std::hypot(X - (P.X0 + 5), Y - Cy), std::hypot(X - (P.X1 - 5), Y - Cy));
            if (Rivet < 2.2f) {
                PlateDist.Z += Dome(Rivet, 2.2f, 1.2f);
                PlateDist.Albedo = Gilt;
            }
            Raise(S, PlateDist, D);
        }
    }

    // Shadows of the raised pieces on the frame band and the content.
    const float SeatShadow = std::hypot(X - 3 - SeatX, Y - 4 - SeatY) - SeatOuter;
    const float PlateShadow = TitlePlate(X - 2, Y - 3);
    const float Shadow = std::max(ShadowFrom(SeatShadow, 3), ShadowFrom(PlateShadow, 2.5f));
    S.Albedo = Darken(S.Albedo, 0.45f * Shadow);

    // Corner blocks and their rosettes.
    const bool Left = X < W / 2.0f, Top = Y < H / 2.0f;
    const float U = Left ? X : W - X, V = Top ? Y : H - Y;
    const float CornerDist = SdBox(U, V, 2, 2, Block, Block, 0);
    if (CornerDist < 0) S = CornerBlock(U, V, !(Left && Top));

    const float PlateDist = TitlePlate(X, Y);
    if (PlateDist < 0) S = Plate(X, Y);
    const float SeatDist = std::hypot(X - SeatX, Y - SeatY) - SeatOuter;
    if (SeatDist < 0) S = Seat(X, Y);

    // A dark outline along the window's edge.
    if (Depth < 1.6f) {
        S.Albedo = Mix(Outline, S.Albedo, Smooth(0.6f, 1.6f, Depth));
        S.Shine *= Smooth(0.6f, 1.6f, Depth);
    }
    return S;
}

// Checks the margin: pure red exactly on the margin, 2..8 px along every edge, no lime.
double CheckMargin(const TPixels& P) {
    int Red = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const bool IsRed = P.At(X, Y) == PureRed;
            Require(IsRed == InMargin(X, Y), "pure red exactly on the margin at (" +
                                                 std::to_string(X) + ", " + std::to_string(Y) +
                                                 ")");
            Require(!(P.At(X, Y) == Lime), "no lime in the picture");
            Red += IsRed;
        }
    auto Run = [&](int X, int Y, int Dx, int Dy) {
        int N = 0;
        while (X >= 0 && Y >= 0 && X < W && Y < H && P.At(X, Y) == PureRed) X += Dx, Y += Dy, ++N;
        return N;
    };
    for (int X = 8; X < W - 8; ++X) {
        const int T = Run(X, 0, 0, 1), B = Run(X, H - 1, 0, -1);
        Require(T >= 2 && T <= 8 && B >= 2 && B <= 8,
                "margin 2..8 px at column " + std::to_string(X));
    }
    for (int Y = 8; Y < H - 8; ++Y) {
        const int L = Run(0, Y, 1, 0), R = Run(W - 1, Y, -1, 0);
        Require(L >= 2 && L <= 8 && R >= 2 && R <= 8, "margin 2..8 px at row " + std::to_string(Y));
    }
    for (int Y = 2; Y <= 28; ++Y)
        for (int X = 2; X <= 28; ++X) Require(!InMargin(X, Y), "icon corner clear of the margin");
    for (int I = 2; I < 30; ++I)
        Require(InMargin(I, 1) && InMargin(1, I) && !InMargin(I, 2) && !InMargin(2, I),
                "2 px margin at the icon corner");
    return 100.0 * Red / (W * H);
}

TIndexed MakeLeftTop() {
    const TFloatCanvas Cv = RenderRelief(W, H, 3, 28, Picture);
    TIndexed Img = Quantize(Cv, InMargin, PureRed, true);
    return Img;
}

// The close button: a garnet cabochon in a bronze bezel with a gilt X, on lime, for the seat.
TFloatCanvas RenderClose(int State, TFloatColor SeatShade) {
    const int Size = 83, Supersample = 4;
    const float Shift = State == 2 ? 1.0f : 0.0f;
    const float CenterX = 41.5f + Shift, CenterY = 41.5f + Shift, Radius = 34;
    const float Glow = State == 1 ? 1.0f : 0.0f, Dim = State == 2 ? 1.0f : 0.0f;
    auto Surface = [&](float X, float Y) {
        TReliefSample S;
        const float Dx = X - CenterX, Dy = Y - CenterY, R = std::hypot(Dx, Dy);
        if (R >= Radius) return TReliefSample{0, SeatShade, 0, White, false};
        S.Sheen = MetalSheen;
        if (R > 28.5f) {
            const float T = (Radius - R) / (Radius - 28.5f);
            S.Z = 6 + 3 * std::sin(Pi * T);
            S.Albedo = Mix(BronzeBead, Gilt, 0.4f + 0.3f * Glow);
            S.Shine = 0.6f;
            return S;
        }
        S.Z = 7 + Dome(R, 28.5f, 10) * 1.0f;
        // Light passing through the stone gathers opposite the highlight.
        const float Through = Clamp01(0.5f + 0.5f * (Dx * 0.6f + Dy * 0.8f) / 28.5f);
        const TFloatColor Deep = Mix(Hex(0x4A0710), Hex(0x7A0E18), Glow);
        const TFloatColor Bright = Mix(Hex(0xB0202E), Hex(0xF0485A), Glow);
        S.Albedo = Darken(Mix(Deep, Bright, Through * Through), 0.35f * Dim);
        S.Shine = 0.9f - 0.4f * Dim;
        S.Sheen = White;
        const float Cross =
            std::min(DistSegment(X, Y, CenterX - 11, CenterY - 11, CenterX + 11, CenterY + 11),
                     DistSegment(X, Y, CenterX + 11, CenterY - 11, CenterX - 11, CenterY + 11));
        if (Cross < 3.6f) {
            S.Z += 1.2f * Smooth(0, 1.6f, 3.6f - Cross);
            S.Albedo = Mix(Hex(0xE2C07A), Hex(0xFFE6A8), Glow);
            S.Albedo = Darken(S.Albedo, 0.25f * Dim);
            S.Shine = 0.7f;
            S.Sheen = MetalSheen;
        }
        return S;
    };
    return RenderRelief(Size, Size, Supersample, 40, Surface);
}

TPixels MakeClose(TFloatColor SeatShade) {
    TPixels Strip = MakePixels(249, 83);
    for (int State = 0; State < 3; ++State) {
        const TPixels Frame =
            KeyedOver(RenderClose(State, SeatShade), [&](int, int) { return SeatShade; });
        for (int Y = 0; Y < 83; ++Y)
            for (int X = 0; X < 83; ++X) Strip.At(State * 83 + X, Y) = Frame.At(X, Y);
    }
    return Strip;
}

} // namespace

TFloatColor SeatColor(const TPixels& P) {
    TFloatColor Sum{};
    int N = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const float R = std::hypot(X + 0.5f - SeatX, Y + 0.5f - SeatY);
            if (R > 33 && R < 36) Sum = Add(Sum, FromRgb8(P.At(X, Y))), ++N;
        }
    return Scale(Sum, 1.0f / float(N));
}

TCheckedPicture CheckedLeftTop() {
    TIndexed LeftTop = MakeLeftTop();
    TPixels Pixels = Expand(LeftTop);
    const double Share = CheckMargin(Pixels);
    for (int I = 1; I < 256; ++I) {
        Require(!(LeftTop.Palette[std::size_t(I)] == PureRed), "one pure red palette entry");
        Require(!(LeftTop.Palette[std::size_t(I)] == Lime), "no lime palette entry");
    }
    std::printf("picture: red margin %.3f %% of the pixels (%d of %d)\n", Share,
                CountColor(Pixels, PureRed), W * H);
    return {std::move(LeftTop), std::move(Pixels)};
}

TPixels CheckedClose(TFloatColor Seat) {
    const TPixels Close = MakeClose(Seat);
    Require(CountColor(Close, PureRed) == 0, "Close.bmp: no pure red");
    for (int Frame = 0; Frame < 3; ++Frame) {
        int X0 = 83, Y0 = 83, X1 = 0, Y1 = 0;
        for (int Y = 0; Y < 83; ++Y)
            for (int X = 0; X < 83; ++X)
                if (!(Close.At(Frame * 83 + X, Y) == Lime))
                    X0 = std::min(X0, X), Y0 = std::min(Y0, Y), X1 = std::max(X1, X + 1),
                    Y1 = std::max(Y1, Y + 1);
        Require(X1 - X0 >= 66 && X1 - X0 <= 70 && Y1 - Y0 >= 66 && Y1 - Y0 <= 70,
                "Close.bmp: a button of about 68x67 in frame " + std::to_string(Frame));
    }
    return Close;
}

} // namespace artwork::picture
