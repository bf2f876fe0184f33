#pragma once
// Pixel stores: SDL surfaces of 32-bit pixels, the graphics classes' image memory. Images and
// canvases use XRGB (SDL_PIXELFORMAT_RGB888); rendered text comes as ARGB. This header needs no
// SDL header: code that reaches the pixels includes SDL itself. Also the pixel formats an image
// stands for (a file's bit depth) and the standard palettes of the indexed ones.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

struct SDL_Surface;

enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

// The palettes that indexed formats quantize to: black and white for pf1bit, the 16 standard
// colours for pf4bit, and for pf8bit those 16, a 6x6x6 colour cube and 24 greys. Empty for the
// other formats.
const std::vector<uint32_t>& StandardPalette(TPixelFormat Format);
// The index of the entry nearest to Pixel (squared RGB distance, the first of equals); 0 for an
// empty palette.
int NearestPaletteIndex(const std::vector<uint32_t>& Palette, uint32_t Pixel);

struct SurfaceDeleter {
    void operator()(SDL_Surface* S) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A new 32-bit XRGB surface; null for an empty size. Raises EOutOfResources on failure.
SurfacePtr CreateSurface(int Width, int Height);
// The top-left Width x Height of Store as a surface of its own that shares Store's pixels (and
// must not outlive them). Raises EOutOfResources on failure.
SurfacePtr SurfaceView(SDL_Surface* Store, int Width, int Height);
// A 32-bit XRGB copy of Source in its own memory, whatever Source's format; null when SDL cannot
// convert it.
SurfacePtr ConvertToXrgb(SDL_Surface* Source);

// Source (32-bit XRGB) enlarged Factor times: each pixel becomes a Factor x Factor block of its
// colour (nearest neighbour, whole pixels, so edges stay sharp). Null for an empty source or a
// Factor below 1. Raises EOutOfResources on failure.
SurfacePtr EnlargeSurface(SDL_Surface* Source, int Factor);
// The same for one byte a pixel (masks, alpha), Width x Height bytes row by row; empty when
// Bytes does not hold Width x Height.
std::vector<uint8_t> EnlargeBytes(const std::vector<uint8_t>& Bytes, int Width, int Height,
                                  int Factor);

// The pixels of row Y of a 32-bit surface; const for a const surface. No bounds are checked.
template <typename TSurface> auto* Row(TSurface* S, int Y) {
    using TPixel = std::conditional_t<std::is_const_v<TSurface>, const uint32_t, uint32_t>;
    using TByte = std::conditional_t<std::is_const_v<TSurface>, const uint8_t, uint8_t>;
    return reinterpret_cast<TPixel*>(static_cast<TByte*>(S->pixels) +
                                     static_cast<ptrdiff_t>(Y) * S->pitch);
}
