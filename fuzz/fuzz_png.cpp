// The PNG reader takes files from anywhere: every input must give an image or EInvalidGraphic,
// never a crash, a leak or an allocation beyond the caps. A decoded
// image has the size its caps allow and alpha for each pixel or none.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/Exception.h"
#include "graphics/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // The caps of an icon's image, then the reader's own.
    for (const auto [MaxPixels, MaxSide] : {std::pair<int64_t, int>{256 * 256, 256},
                                            std::pair<int64_t, int>{PngMaxPixels, PngMaxSide}}) {
        TPngImage Image;
        try {
            Image = DecodePng(Data, Size, MaxPixels, MaxSide);
        } catch (const EInvalidGraphic&) {
            continue;
        }
        if (!Image.Pixels || Image.Pixels.Width() != Image.Width ||
            Image.Pixels.Height() != Image.Height)
            __builtin_trap();
        if (Image.Width > MaxSide || Image.Height > MaxSide ||
            int64_t(Image.Width) * Image.Height > MaxPixels)
            __builtin_trap();
        if (!Image.Alpha.empty() &&
            Image.Alpha.size() != size_t(Image.Width) * size_t(Image.Height))
            __builtin_trap();
        if (!IsPngData(Data, Size)) __builtin_trap();
    }
    return 0;
}
