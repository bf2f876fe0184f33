#pragma once
// The shape of a window with a key colour: one bit a pixel, set where the pixel is shown. Rows are
// (Width + 7) / 8 bytes, least significant bit first: the layout of an X bitmap.
#include <cstdint>
#include <vector>

#include "WindowSystem.h"

class TShapeMask {
public:
    // Builds the mask from the whole buffer. True when it differs from the one held.
    bool Rebuild(const TPixelView& Buffer, uint32_t KeyPixel);
    // Updates the parts of the mask under Rects; a buffer of another size rebuilds it all. True
    // when any bit changed.
    bool Update(const TPixelView& Buffer, const std::vector<TRect>& Rects, uint32_t KeyPixel);
    void Clear();

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int BytesPerRow() const { return (FWidth + 7) / 8; }
    const std::vector<uint8_t>& Bits() const { return FBits; }
    bool Shown(int X, int Y) const;

private:
    bool UpdateRect(const TPixelView& Buffer, const TRect& R, uint32_t KeyPixel);
    int FWidth = 0, FHeight = 0;
    std::vector<uint8_t> FBits;
};
