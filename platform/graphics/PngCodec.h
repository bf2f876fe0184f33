#pragma once
// The PNG file format, read with libpng behind hard caps: at most PngMaxSide pixels a side and
// MaxPixels in all, checked from the header before the pixels are allocated, and at most
// PngMaxLibraryMemory bytes held by the library at once (its chunk buffers, the inflater). A file
// that fails a check, or that libpng refuses, is refused with EInvalidGraphic; nothing is
// printed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Pixels.h"

constexpr int PngMaxSide = 32767;
constexpr int64_t PngMaxPixels = 64ll * 1024 * 1024;
constexpr size_t PngMaxLibraryMemory = 16 * 1024 * 1024;

struct TPngImage {
    int Width = 0, Height = 0;
    TPixelImage Pixels;         // ARGB, straight alpha, as read
    std::vector<uint8_t> Alpha; // one byte a pixel, row by row; empty when every pixel is opaque
};

// Whether Data starts with the PNG signature.
bool IsPngData(const uint8_t* Data, size_t Size);
// Decodes a PNG file of any colour type and depth (palette, grey, transparency chunks, 16-bit
// channels taken to 8, interlaced or not). Raises EInvalidGraphic, also for an image of more than
// MaxPixels pixels or MaxSide pixels a side (which cannot raise the caps above PngMaxPixels and
// PngMaxSide).
TPngImage DecodePng(const uint8_t* Data, size_t Size, int64_t MaxPixels = PngMaxPixels,
                    int MaxSide = PngMaxSide);
