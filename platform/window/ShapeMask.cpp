/*
 * Keeps one bit per pixel of a window buffer, set where the low 24 bits of the pixel differ from
 * the key colour. The rebuilds size the mask and Update refreshes it in place, and both pack
 * pixels through UpdateRect, which relies on the size they have set. Their results tell whether
 * the mask changed.
 */
#include "window/ShapeMask.h"

#include <algorithm>

bool TShapeMask::Rebuild(const TPixelView& Buffer, uint32_t KeyPixel) {
    if (Buffer.Width <= 0 || Buffer.Height <= 0 || Buffer.Pixels == nullptr) {
        // Read before Clear empties the bits: losing a mask counts as a change, having none
        // already does not.
        const bool Changed = !FBits.empty();
        Clear();
        return Changed;
    }
    bool Changed = false;
    // At an unchanged size the old bits stay, so UpdateRect can compare against them.
    if (Buffer.Width != FWidth || Buffer.Height != FHeight) {
        FWidth = Buffer.Width;
        FHeight = Buffer.Height;
        FBits.assign(static_cast<size_t>(BytesPerRow()) * FHeight, 0);
        Changed = true;
    }
    FPixelsRead = int64_t{FWidth} * FHeight;
    // UpdateRect has to stand first: after a resize Changed is true, and the short circuit would
    // skip the packing and leave the mask all zero.
    return UpdateRect(Buffer, Rect(0, 0, FWidth, FHeight), KeyPixel) || Changed;
}

bool TShapeMask::Rebuild(const TPixelView& Buffer, uint32_t KeyPixel,
                         const std::vector<TRect>& Areas) {
    if (Buffer.Width <= 0 || Buffer.Height <= 0 || Buffer.Pixels == nullptr)
        return Rebuild(Buffer, KeyPixel);
    const bool Changed = Buffer.Width != FWidth || Buffer.Height != FHeight;
    FWidth = Buffer.Width;
    FHeight = Buffer.Height;
    // Every pixel shown, the bits past the width clear as a full build leaves them; then the
    // areas that may hold the key are read.
    const int Stride = BytesPerRow(), Whole = FWidth / 8, Rest = FWidth % 8;
    // Kept for the final comparison, since UpdateRect here only reports differences from the
    // all-shown fill.
    std::vector<uint8_t> Old = std::move(FBits);
    FBits.assign(static_cast<size_t>(Stride) * FHeight, 0xFF);
    // A width of 12 gives Whole 1 and Rest 4, so byte 1 of each row becomes 0x0F.
    if (Rest != 0)
        for (int Y = 0; Y < FHeight; ++Y)
            FBits[static_cast<size_t>(Y) * Stride + Whole] = static_cast<uint8_t>((1u << Rest) - 1);
    FPixelsRead = 0;
    for (const TRect& R : Areas) {
        UpdateRect(Buffer, R, KeyPixel);
        const TRect In = IntersectRect(R, Rect(0, 0, FWidth, FHeight));
        // Counts the clipped area; pixels in overlapping areas count twice.
        if (!In.IsEmpty()) FPixelsRead += int64_t{In.Width()} * In.Height();
    }
    return Changed || Old != FBits;
}

bool TShapeMask::Update(const TPixelView& Buffer, const std::vector<TRect>& Rects,
                        uint32_t KeyPixel) {
    if (Buffer.Width != FWidth || Buffer.Height != FHeight || FBits.empty()) {
        const TRect All = Rect(0, 0, Buffer.Width, Buffer.Height);
        const bool Known = FKeyAreas.Width == Buffer.Width && FKeyAreas.Height == Buffer.Height &&
                           FKeyAreas.Key == (KeyPixel & 0xFFFFFF);
        // What the window shows outside Rects may be older than what the areas describe.
        if (Known && std::any_of(Rects.begin(), Rects.end(),
                                 [&](const TRect& R) { return IntersectRect(R, All) == All; }))
            return Rebuild(Buffer, KeyPixel, FKeyAreas.Areas);
        return Rebuild(Buffer, KeyPixel);
    }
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
    // After Clear both sizes are 0, so every position ends here before FBits is indexed.
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return false;
    // The lowest bit is the leftmost pixel: X = 10 is bit 2 of byte 1.
    return (FBits[static_cast<size_t>(Y) * BytesPerRow() + X / 8] >> (X % 8)) & 1;
}

namespace {
// The bits of pixels [From, To) of Row, all within the byte of pixels X0..X0+7, into Byte; true
// when one of them changed.
bool PackPart(const uint32_t* Row, int X0, int From, int To, uint32_t Key, uint8_t& Byte) {
    // With X0 = 8, From = 10 and To = 13 this is 0x1C, bits 2 to 4; the other bits of Byte are
    // kept.
    const auto Inside = static_cast<uint8_t>((0xFFu << (From - X0)) & (0xFFu >> (X0 + 8 - To)));
    unsigned Bits = 0;
    for (int X = From; X < To; ++X) Bits |= unsigned((Row[X] & 0xFFFFFF) != Key) << (X - X0);
    if (((Byte ^ Bits) & Inside) == 0) return false;
    Byte = static_cast<uint8_t>((Byte & ~Inside) | Bits);
    return true;
}
} // namespace

bool TShapeMask::UpdateRect(const TPixelView& Buffer, const TRect& Area, uint32_t KeyPixel) {
    // Clipping also keeps the bits past the width untouched.
    const TRect R = IntersectRect(Area, Rect(0, 0, FWidth, FHeight));
    if (R.IsEmpty()) return false;
    const uint32_t Key = KeyPixel & 0xFFFFFF;
    const int Stride = BytesPerRow();
    // Whole bytes between the partial ones at the two ends: eight pixels each, one read of them.
    const int WholeFrom = (R.Left + 7) & ~7, WholeTo = std::max(WholeFrom, R.Right & ~7);
    bool Changed = false;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        const uint32_t* Row = Buffer.Pixels + static_cast<size_t>(Y) * Buffer.Pitch;
        uint8_t* Out = FBits.data() + static_cast<size_t>(Y) * Stride;
        // No whole byte and at most one partial one, as with 2..6 or 8..13.
        if (WholeFrom >= R.Right || WholeTo <= R.Left) {
            for (int X0 = R.Left & ~7; X0 < R.Right; X0 += 8)
                Changed |= PackPart(Row, X0, std::max(X0, R.Left), std::min(X0 + 8, R.Right), Key,
                                    Out[X0 / 8]);
            continue;
        }
        if (R.Left < WholeFrom)
            Changed |= PackPart(Row, WholeFrom - 8, R.Left, WholeFrom, Key, Out[WholeFrom / 8 - 1]);
        if (WholeTo < R.Right)
            Changed |= PackPart(Row, WholeTo, WholeTo, R.Right, Key, Out[WholeTo / 8]);
        // Collects the differing bits of the row's whole bytes, so one test after the loop is
        // enough.
        unsigned Differ = 0;
        for (int X0 = WholeFrom; X0 < WholeTo; X0 += 8) {
            const uint32_t* P = Row + X0;
            unsigned Bits = 0;
            for (int I = 0; I < 8; ++I) Bits |= unsigned((P[I] & 0xFFFFFF) != Key) << I;
            Differ |= Out[X0 / 8] ^ Bits;
            Out[X0 / 8] = static_cast<uint8_t>(Bits);
        }
        Changed |= Differ != 0;
    }
    return Changed;
}
