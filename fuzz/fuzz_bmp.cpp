// The BMP reader takes files from anywhere: every input must give an image or EInvalidGraphic,
// never a crash, a leak or an allocation beyond the checked image. A decoded image must also
// write and read back at its size.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TBmpImage Image;
    try {
        Image = DecodeBmp(Data, Size);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (!Image.Pixels) __builtin_trap();
    const int W = Image.Pixels->w, H = Image.Pixels->h;
    if (int64_t(W) * H > BmpMaxPixels) __builtin_trap();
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
