// Deterministic noise: the same numbers on every machine and every run.
#pragma once

#include <cstdint>

namespace artwork {

// A number in 0..1 for each lattice point.
float Lattice(int X, int Y, std::uint32_t Seed);

// Value noise in 0..1; with a period it tiles every `Period` lattice cells.
float ValueNoise(float X, float Y, std::uint32_t Seed, int Period = 0);

// Fractal noise in roughly -1..1.
float Fbm(float X, float Y, std::uint32_t Seed, int Octaves, int Period = 0);

} // namespace artwork
