// The BMP reader takes files from anywhere: every input must give an image or EInvalidGraphic,
// never a crash, a leak or an allocation beyond the checked image. Checking a file without
// decoding it must agree with decoding it. A decoded image must also write and read back at its
// size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // A bitmap checks a file when it is read and decodes it when its pixels are first needed:
    // the check must refuse exactly what the decoder refuses, and tell what it decodes.
    TBmpImage Info;
    bool Accepted = true;
    try {
        Info = InspectBmp(Data, Size);
    } catch (const EInvalidGraphic&) {
        Accepted = false;
    }
    TBmpImage Image;
    try {
        Image = DecodeBmp(Data, Size);
    } catch (const EInvalidGraphic&) {
        if (Accepted) __builtin_trap();
        return 0;
    }
    if (!Accepted || !Image.Pixels) __builtin_trap();
    // A file is read as far as its head says the image can need, and what is kept states its own
    // size: that much must be accepted and decode alike.
    const size_t Needed =
        static_cast<size_t>(BmpBytesNeeded(Data, std::min(Size, BmpHeadSize), Size));
    if (Needed > Size) __builtin_trap();
    std::vector<uint8_t> Kept(Data, Data + Needed);
    StateKeptBmpSize(Kept);
    TBmpImage Head;
    try {
        Head = InspectBmp(Kept.data(), Kept.size());
    } catch (const EInvalidGraphic&) {
        __builtin_trap();
    }
    if (Head.Width != Info.Width || Head.Height != Info.Height) __builtin_trap();
    if (Info.Width != Image.Pixels.Width() || Info.Height != Image.Pixels.Height() ||
        Info.Format != Image.Format || Info.Palette != Image.Palette)
        __builtin_trap();
    const int W = Image.Pixels.Width(), H = Image.Pixels.Height();
    if (int64_t(W) * H > BmpMaxPixels) __builtin_trap();
    if (int64_t(W) * H <= 1 << 16) {
        const TBmpImage FromKept = DecodeBmp(Kept.data(), Kept.size());
        for (int Y = 0; Y < H; ++Y)
            if (std::memcmp(FromKept.Pixels.Row(Y), Image.Pixels.Row(Y), size_t(W) * 4) != 0)
                __builtin_trap();
    }
    // Writing back is linear in the pixels; small images are enough to exercise it.
    if (int64_t(W) * H > 1 << 16) return 0;
    TBitmap Bitmap;
    Bitmap.SetImage(std::move(Image.Pixels), Image.Format, std::move(Image.Palette));
    std::vector<uint8_t> Written;
    Bitmap.SaveToStream(Written);
    TBitmap Back;
    Back.LoadFromStream(Written);
    if (Back.Width() != W || Back.Height() != H) __builtin_trap();
    return 0;
}
