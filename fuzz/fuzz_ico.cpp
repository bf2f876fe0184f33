// The icon reader takes files from anywhere: every input must give an icon or EInvalidGraphic,
// never a crash, a leak or an allocation beyond the checked image. A read icon must also write
// and read back with the same size and mask, and give a window whole images of its sizes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Exception.h"
#include "graphics/Icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TIcon Icon;
    try {
        Icon.LoadFromStream(std::vector<uint8_t>(Data, Data + Size));
    } catch (const EInvalidGraphic&) {
        if (!Icon.Empty()) __builtin_trap();
        return 0;
    }
    if (Size != 0 && Icon.Empty()) __builtin_trap();
    if (int64_t(Icon.Width()) * Icon.Height() > 1 << 16) return 0;
    std::vector<uint8_t> Written;
    Icon.SaveToStream(Written);
    TIcon Back;
    Back.LoadFromStream(Written);
    if (Back.Width() != Icon.Width() || Back.Height() != Icon.Height() ||
        Back.Mask() != Icon.Mask())
        __builtin_trap();
    const std::vector<TArgbImage> Sizes = Icon.ArgbImages();
    if (Sizes.size() > TIcon::MaxSizes) __builtin_trap();
    for (const TArgbImage& I : Sizes)
        if (I.Width <= 0 || I.Height <= 0 || I.Pixels.size() != size_t(I.Width) * size_t(I.Height))
            __builtin_trap();
    return 0;
}
