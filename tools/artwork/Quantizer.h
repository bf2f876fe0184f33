// Palette quantization for the 8-bit images.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Canvas.h"

namespace artwork {

// An image of up to 256 colours: a colour table and one index per pixel.
struct TIndexed {
    int W = 0, H = 0;
    std::array<TRgb8, 256> Palette{};
    std::vector<std::uint8_t> Index;
    TRgb8 At(int X, int Y) const { return Palette[Index[std::size_t(Y) * W + X]]; }
};

// Maps an opaque canvas to a 256-colour image. Pixels for which `Reserved` is true get palette
// entry 0 (colour `ReservedColor`) and nothing else does; no other entry is pure red or lime.
// Error diffusion keeps gradients smooth.
TIndexed Quantize(const TFloatCanvas& Cv, const std::function<bool(int, int)>& Reserved,
                  TRgb8 ReservedColor, bool Dither);

// The image's colours, pixel by pixel.
TPixels Expand(const TIndexed& Img);

} // namespace artwork
