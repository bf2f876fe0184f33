/*
 * Derives noise from coordinates and a seed by hashing, with no state between calls, so the order
 * of calls does not matter. ValueNoise blends the four lattice values around a point, and Fbm sums
 * octaves of it.
 */
#include "Noise.h"

#include <cmath>

namespace artwork {

namespace {

std::uint32_t MixBits(std::uint32_t H) {
    H ^= H >> 16;
    H *= 0x7feb352dU;
    H ^= H >> 15;
    H *= 0x846ca68bU;
    H ^= H >> 16;
    return H;
}

} // namespace

float Lattice(int X, int Y, std::uint32_t Seed) {
    const std::uint32_t H =
        MixBits(std::uint32_t(X) * 0x9E3779B1U ^ MixBits(std::uint32_t(Y) + Seed * 0x85EBCA77U));
    // 24 bits fit a float exactly, so the result stays below 1.
    return float(H >> 8) / float(1 << 24);
}

float ValueNoise(float X, float Y, std::uint32_t Seed, int Period) {
    const int Ix = int(std::floor(X)), Iy = int(std::floor(Y));
    const float Fx = X - Ix, Fy = Y - Iy;
    // The remainder of a negative number is not positive in C++: with period 4, -1 gives -1, then
    // 3.
    auto Wrap = [Period](int V) { return Period > 0 ? ((V % Period) + Period) % Period : V; };
    const float A = Lattice(Wrap(Ix), Wrap(Iy), Seed), B = Lattice(Wrap(Ix + 1), Wrap(Iy), Seed);
    const float C = Lattice(Wrap(Ix), Wrap(Iy + 1), Seed);
    const float D = Lattice(Wrap(Ix + 1), Wrap(Iy + 1), Seed);
    const float U = Fx * Fx * (3 - 2 * Fx), V = Fy * Fy * (3 - 2 * Fy);
    return (A + (B - A) * U) + ((C + (D - C) * U) - (A + (B - A) * U)) * V;
}

float Fbm(float X, float Y, std::uint32_t Seed, int Octaves, int Period) {
    float Sum = 0, Amp = 0.5f, Norm = 0;
    for (int I = 0; I < Octaves; ++I) {
        Sum += Amp * (ValueNoise(X, Y, Seed + I * 101, Period) * 2 - 1);
        Norm += Amp;
        X *= 2;
        Y *= 2;
        // Doubles along with the coordinates, so every octave repeats over the same stretch; 0
        // stays 0, meaning no tiling.
        Period *= 2;
        Amp *= 0.5f;
    }
    return Sum / Norm;
}

} // namespace artwork
