#include "window/ShapeMask.h"

#include <algorithm>

bool TShapeMask::Rebuild(const TPixelView& Buffer, uint32_t KeyPixel) {
    if (Buffer.Width <= 0 || Buffer.Height <= 0 || Buffer.Pixels == nullptr) {
        const bool Changed = !FBits.empty();
        Clear();
        return Changed;
    }
    bool Changed = false;
    if (Buffer.Width != FWidth || Buffer.Height != FHeight) {
        FWidth = Buffer.Width;
        FHeight = Buffer.Height;
        FBits.assign(static_cast<size_t>(BytesPerRow()) * FHeight, 0);
        Changed = true;
    }
    return UpdateRect(Buffer, Rect(0, 0, FWidth, FHeight), KeyPixel) || Changed;
}

bool TShapeMask::Update(const TPixelView& Buffer, const std::vector<TRect>& Rects,
                        uint32_t KeyPixel) {
    if (Buffer.Width != FWidth || Buffer.Height != FHeight || FBits.empty())
        return Rebuild(Buffer, KeyPixel);
    bool Changed = false;
    for (const TRect& R : Rects)
        if (UpdateRect(Buffer, R, KeyPixel)) Changed = true;
    return Changed;
}

void TShapeMask::Clear() {
    FWidth = FHeight = 0;
    FBits.clear();
}

bool TShapeMask::Shown(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return false;
    return (FBits[static_cast<size_t>(Y) * BytesPerRow() + X / 8] >> (X % 8)) & 1;
}

bool TShapeMask::UpdateRect(const TPixelView& Buffer, const TRect& Area, uint32_t KeyPixel) {
    const TRect R = IntersectRect(Area, Rect(0, 0, FWidth, FHeight));
    if (R.IsEmpty()) return false;
    const uint32_t Key = KeyPixel & 0xFFFFFF;
    const int Stride = BytesPerRow();
    bool Changed = false;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        const uint32_t* Row = Buffer.Pixels + static_cast<size_t>(Y) * Buffer.Pitch;
        uint8_t* Out = FBits.data() + static_cast<size_t>(Y) * Stride;
        // A byte at a time: the bits of its eight pixels that lie inside R.
        for (int X0 = R.Left & ~7; X0 < R.Right; X0 += 8) {
            const int From = std::max(X0, R.Left), To = std::min(X0 + 8, R.Right);
            const uint8_t Inside =
                static_cast<uint8_t>((0xFFu << (From - X0)) & (0xFFu >> (X0 + 8 - To)));
            unsigned Bits = 0;
            for (int X = From; X < To; ++X)
                Bits |= unsigned((Row[X] & 0xFFFFFF) != Key) << (X - X0);
            uint8_t& Byte = Out[X0 / 8];
            if ((Byte ^ Bits) & Inside) {
                Byte = static_cast<uint8_t>((Byte & ~Inside) | Bits);
                Changed = true;
            }
        }
    }
    return Changed;
}
