// Height-field rendering: a surface described by height, albedo and shininess, lit from the top
// left, supersampled.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "Canvas.h"

namespace artwork {

struct TReliefSample {
    float Z = 0;
    TFloatColor Albedo;
    float Shine = 0;           // strength of the glossy highlight
    TFloatColor Sheen = White; // colour of the highlight
    bool Covered = true;       // false where the object does not reach: the pixel's alpha drops
};

// The colour of a sample whose surface rises by Dzdx and Dzdy per pixel; `Power` sharpens the
// highlight.
TFloatColor ShadeSurface(const TReliefSample& S, float Dzdx, float Dzdy, float Power);

// Renders W x H pixels with `Supersample` x `Supersample` samples each. Heights are taken on the
// sample grid, so the slope at a sample comes from its neighbours. A pixel's alpha is the share of
// its samples that are covered, and its colour their mean.
template <class TSurfaceFn>
TFloatCanvas RenderRelief(int W, int H, int Supersample, float Power, const TSurfaceFn& Surface) {
    TFloatCanvas Cv(W, H);
    const int RowLength = W * Supersample + 2;
    const float Step = 1.0f / Supersample;
    std::array<std::vector<TReliefSample>, 3> Rows;
    auto SampleRow = [&](int J, std::vector<TReliefSample>& Row) {
        Row.resize(std::size_t(RowLength));
        const float Y = (J + 0.5f) * Step;
        for (int I = 0; I < RowLength; ++I) Row[std::size_t(I)] = Surface((I - 1 + 0.5f) * Step, Y);
    };
    std::vector<TFloatColor> Acc(static_cast<std::size_t>(W));
    std::vector<int> Count(static_cast<std::size_t>(W));
    SampleRow(-1, Rows[0]);
    SampleRow(0, Rows[1]);
    for (int J = 0; J < H * Supersample; ++J) {
        SampleRow(J + 1, Rows[2]);
        if (J % Supersample == 0) {
            std::fill(Acc.begin(), Acc.end(), TFloatColor{});
            std::fill(Count.begin(), Count.end(), 0);
        }
        for (int I = 0; I < W * Supersample; ++I) {
            const std::size_t K = std::size_t(I) + 1, X = std::size_t(I / Supersample);
            if (!Rows[1][K].Covered) continue;
            const float Dzdx = (Rows[1][K + 1].Z - Rows[1][K - 1].Z) / (2 * Step);
            const float Dzdy = (Rows[2][K].Z - Rows[0][K].Z) / (2 * Step);
            Acc[X] = Add(Acc[X], ShadeSurface(Rows[1][K], Dzdx, Dzdy, Power));
            ++Count[X];
        }
        if (J % Supersample == Supersample - 1)
            for (int X = 0; X < W; ++X) {
                const int N = Count[std::size_t(X)];
                if (N > 0)
                    Cv.Set(X, J / Supersample, Scale(Acc[std::size_t(X)], 1.0f / float(N)),
                           float(N) / float(Supersample * Supersample));
            }
        std::swap(Rows[0], Rows[1]);
        std::swap(Rows[1], Rows[2]);
    }
    return Cv;
}

// Raises an object onto a surface: where the object stands higher, it replaces what is beneath.
void Raise(TReliefSample& Under, const TReliefSample& Object, float Sdf);

} // namespace artwork
