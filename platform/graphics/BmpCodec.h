#pragma once
// The BMP file format. Every file is checked before it is decoded: header sizes, the pixel-data
// offset, dimensions (at most BmpMaxPixels pixels, no zero or absurd sizes), the row bytes against
// the file size, palette sizes and palette indexes. A file that fails any check is refused with
// EInvalidGraphic and nothing large is ever allocated for it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Pixels.h"

constexpr int64_t BmpMaxPixels = 64ll * 1024 * 1024;

struct TBmpImage {
    int Width = 0, Height = 0;
    TPixelImage Pixels;             // as the file has them (DecodeBmp)
    TPixelFormat Format = pfDevice; // the file's bit depth
    std::vector<uint32_t> Palette;  // 0x00RRGGBB, for 1, 4 and 8 bits
    // Icon DIBs only, one byte a pixel row by row: the AND mask (non-zero: not drawn), and the
    // alpha of a 32-bit image (left empty when every alpha byte is zero).
    std::vector<uint8_t> Mask;
    std::vector<uint8_t> Alpha;
};

// Little-endian fields, as BMP and ICO files store them.
namespace BmpBytes {
uint16_t U16(const uint8_t* P);
uint32_t U32(const uint8_t* P);
void Put16(std::vector<uint8_t>& Out, uint32_t V);
void Put32(std::vector<uint8_t>& Out, uint32_t V);
} // namespace BmpBytes

// Decodes a whole BMP file: 1, 4, 8, 16, 24 and 32 bits, RLE4, RLE8, bit fields, top-down rows,
// OS/2 and Windows V3/V4/V5 headers. The pixels of a 32-bit image keep its fourth byte as their
// alpha (straight, the colour as stored under alpha 0); bit fields in another layout give their
// alpha channel, or opaque pixels when they name none. The pixels of the other depths are opaque.
// Raises EInvalidGraphic, also for a file of more than MaxPixels pixels (which cannot raise the cap
// above BmpMaxPixels).
TBmpImage DecodeBmp(const uint8_t* Data, size_t Size, int64_t MaxPixels = BmpMaxPixels);
// Checks a BMP file as DecodeBmp does and reads its size, format and palette, but not its pixels:
// DecodeBmp on the same bytes afterwards fails only for want of memory.
TBmpImage InspectBmp(const uint8_t* Data, size_t Size, int64_t MaxPixels = BmpMaxPixels);
// The first bytes of a BMP file that hold every header, mask and palette a valid file can have.
constexpr size_t BmpHeadSize = 14 + 124 + 16 + 256 * 4;
// How many bytes from the start of a BMP file of FileSize bytes its image can need (at most
// FileSize), from its first BmpHeadSize bytes (or all, when it is shorter). Checks the headers as
// DecodeBmp does, MaxPixels too, and raises EInvalidGraphic, so that a file is judged by its
// head before the rest is read.
uint64_t BmpBytesNeeded(const uint8_t* Head, size_t HeadSize, uint64_t FileSize,
                        int64_t MaxPixels = BmpMaxPixels);
// Makes the first bytes of a BMP file, as far as BmpBytesNeeded reaches, a file of their own: the
// size the file header states, which may count bytes after the pixels (an ICC profile, padding
// at the end) that were not read, becomes the size kept. BmpBytesNeeded has already checked the
// stated size against the whole file's.
void StateKeptBmpSize(std::vector<uint8_t>& Kept);
// Decodes a DIB (header, palette and pixels without the file header), as icons hold them. With
// IconDib the stored height is twice the image's own (colour rows, then the AND mask's rows),
// which fills Mask and Alpha.
TBmpImage DecodeDib(const uint8_t* Data, size_t Size, bool IconDib);
// Writes a BMP file of Pixels in Format: 32 bits with each pixel's top byte as the fourth, 8 bits
// and below with Palette, or with the format's standard palette when Palette is empty or too long
// for it; 24 bits for the formats it does not write. No bytes for empty Pixels. The header states
// the resolution in pixels per metre; 3780 is 96 dpi.
std::vector<uint8_t> EncodeBmp(TPixelView Pixels, TPixelFormat Format,
                               const std::vector<uint32_t>& Palette,
                               uint32_t PixelsPerMetre = 3780);
