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
    // Builds the mask from a buffer whose pixels outside Areas are known not to be the key:
    // only the pixels inside them are read. True when it differs from the one held.
    bool Rebuild(const TPixelView& Buffer, uint32_t KeyPixel, const std::vector<TRect>& Areas);
    // Updates the parts of the mask under Rects; a buffer of another size rebuilds it all, from
    // the key areas last given when they fit the buffer, the key, and Rects show all of it. True
    // when any bit changed.
    bool Update(const TPixelView& Buffer, const std::vector<TRect>& Rects, uint32_t KeyPixel);
    // Where the buffers to come may hold the key (see TKeyAreas); kept across Clear.
    void SetKeyAreas(const TKeyAreas& Areas) { FKeyAreas = Areas; }
    const TKeyAreas& KeyAreas() const { return FKeyAreas; }
    void Clear();

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int BytesPerRow() const { return (FWidth + 7) / 8; }
    const std::vector<uint8_t>& Bits() const { return FBits; }
    bool Shown(int X, int Y) const;
    // How many pixels the last build of the whole mask read.
    int64_t PixelsRead() const { return FPixelsRead; }

private:
    bool UpdateRect(const TPixelView& Buffer, const TRect& R, uint32_t KeyPixel);
    int FWidth = 0, FHeight = 0;
    std::vector<uint8_t> FBits;
    TKeyAreas FKeyAreas;
    int64_t FPixelsRead = 0;
};
