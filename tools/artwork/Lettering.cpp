/*
 * Builds words from line segments and measures distances to them. LetterGlyph holds the letters as
 * polylines, with curves already cut into short chords; WordSegments scales them and sets them
 * side by side, and DistSegments takes the result. WordWidth advances by the same rule as
 * WordSegments, so the two must change together.
 */
#include "Lettering.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace artwork {

namespace {

// Coordinates are fractions of the cap height, with y running down: {0, 1} is the bottom left.
struct TStrokeGlyph {
    float Width;
    std::vector<std::vector<TPointF>> Strokes;
};

// Both ends are included, so Steps chords give Steps + 1 points; Steps must be above 0.
std::vector<TPointF> Arc(float Cx, float Cy, float Rx, float Ry, float From, float To, int Steps) {
    std::vector<TPointF> Pts;
    for (int I = 0; I <= Steps; ++I) {
        const float A = From + (To - From) * float(I) / float(Steps);
        Pts.push_back({Cx + Rx * std::cos(A), Cy + Ry * std::sin(A)});
    }
    return Pts;
}

TStrokeGlyph LetterGlyph(char C) {
    switch (C) {
    case 'K':
        return {0.62f, {{{0, 0}, {0, 1}}, {{0.6f, 0}, {0.02f, 0.6f}}, {{0.2f, 0.42f}, {0.62f, 1}}}};
    case 'O':
        return {0.74f, {Arc(0.37f, 0.5f, 0.37f, 0.5f, 0, 2 * Pi, 40)}};
    case 'R': {
        std::vector<TPointF> Bowl{{0, 0}, {0.34f, 0}};
        // The half circle runs from (0.34, 0) to (0.34, 0.5), so it joins the top bar and the
        // stroke back to the stem.
        for (const TPointF& P : Arc(0.34f, 0.25f, 0.24f, 0.25f, -Pi / 2, Pi / 2, 16))
            Bowl.push_back(P);
        Bowl.push_back({0, 0.5f});
        return {0.6f, {{{0, 0}, {0, 1}}, Bowl, {{0.3f, 0.5f}, {0.6f, 1}}}};
    }
    case 'V':
        return {0.7f, {{{0, 0}, {0.35f, 1}, {0.7f, 0}}}};
    case 'E':
        return {0.54f, {{{0.54f, 0}, {0, 0}, {0, 1}, {0.54f, 1}}, {{0, 0.5f}, {0.44f, 0.5f}}}};
    case 'L':
        return {0.52f, {{{0, 0}, {0, 1}, {0.52f, 1}}}};
    // Other characters, a space among them, draw nothing but still take up half the cap height
    // plus the spacing.
    default:
        return {0.5f, {}};
    }
}

} // namespace

std::vector<std::array<TPointF, 2>> WordSegments(const std::string& Word, float X, float Y,
                                                 float Height, float Spacing) {
    std::vector<std::array<TPointF, 2>> Segs;
    for (char Ch : Word) {
        const TStrokeGlyph G = LetterGlyph(Ch);
        for (const auto& Stroke : G.Strokes)
            for (std::size_t I = 1; I < Stroke.size(); ++I)
                Segs.push_back({TPointF{X + Stroke[I - 1].X * Height, Y + Stroke[I - 1].Y * Height},
                                TPointF{X + Stroke[I].X * Height, Y + Stroke[I].Y * Height}});
        X += (G.Width + Spacing) * Height;
    }
    return Segs;
}

float WordWidth(const std::string& Word, float Height, float Spacing) {
    float W = 0;
    for (char Ch : Word) W += (LetterGlyph(Ch).Width + Spacing) * Height;
    // Takes off the spacing added after the last letter: "KO" at height 10 and spacing 0.1 is 7.2
    // + 8.4 - 1 = 14.6.
    return W - Spacing * Height;
}

float DistSegments(float X, float Y, const std::vector<std::array<TPointF, 2>>& Segs) {
    // With no segments this largest float is the result.
    float D = std::numeric_limits<float>::max();
    for (const auto& S : Segs) D = std::min(D, DistSegment(X, Y, S[0].X, S[0].Y, S[1].X, S[1].Y));
    return D;
}

} // namespace artwork
