#include "graphics/Pixels.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <cstdlib>
#include <string>

#include "core/Exception.h"

namespace {

// An image of a window's size is mapped on its own, on huge pages where the system has them,
// with its pages in place: one call, where a fresh heap block costs a page fault for every 4 KB
// the first drawing touches (hundreds for a window), and even pages put in place one by one
// cost a fault each on first touch in some virtual machines. A smaller one comes from
// the heap (operator new, cleared), a larger one zeroed from calloc, whose pages are only taken
// as they are drawn on.
constexpr size_t MappedFrom = size_t(1) << 20, MappedUpTo = size_t(256) << 20;
constexpr size_t HugePage = size_t(2) << 20;

// The mapping holds whole huge pages; what lies past the pixels is never touched where the
// system has no huge pages, so it costs address space only.
size_t MappingLength(size_t Bytes) { return (Bytes + HugePage - 1) / HugePage * HugePage; }

void* MapPixels(size_t Bytes) {
    const size_t Length = MappingLength(Bytes);
    // Huge pages need an aligned start: map a huge page more and give back both ends.
    auto* Raw = static_cast<uint8_t*>(mmap(nullptr, Length + HugePage, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (Raw == MAP_FAILED) return nullptr;
    const auto At = reinterpret_cast<uintptr_t>(Raw);
    auto* Start = reinterpret_cast<uint8_t*>((At + HugePage - 1) / HugePage * HugePage);
    if (Start != Raw) munmap(Raw, static_cast<size_t>(Start - Raw));
    const size_t Tail = static_cast<size_t>(Raw + Length + HugePage - (Start + Length));
    if (Tail != 0) munmap(Start + Length, Tail);
#ifdef MADV_HUGEPAGE
    madvise(Start, Length, MADV_HUGEPAGE); // a request: refused or ignored, pages stay small
#endif
#ifdef MADV_POPULATE_WRITE
    if (madvise(Start, Bytes, MADV_POPULATE_WRITE) == 0) return Start;
#endif
    // An older kernel: touch one byte a page, which is what populating does.
    const auto Page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (size_t Offset = 0; Offset < Bytes; Offset += Page)
        static_cast<volatile uint8_t*>(Start)[Offset] = 0;
    return Start;
}

std::vector<uint32_t> MakeStandardPalette(TPixelFormat Format) {
    static constexpr uint32_t Sixteen[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    switch (Format) {
    case pf1bit:
        return {0x000000, 0xFFFFFF};
    case pf4bit:
        return {std::begin(Sixteen), std::end(Sixteen)};
    case pf8bit: {
        std::vector<uint32_t> P(std::begin(Sixteen), std::end(Sixteen));
        for (uint32_t R = 0; R < 6; ++R)
            for (uint32_t G = 0; G < 6; ++G)
                for (uint32_t B = 0; B < 6; ++B)
                    P.push_back((R * 51) << 16 | (G * 51) << 8 | B * 51);
        for (uint32_t I = 0; I < 24; ++I) P.push_back((8 + I * 10) * 0x010101u);
        return P;
    }
    default:
        return {};
    }
}

} // namespace

TPixelImage::TPixelImage(int Width, int Height) {
    if (Width <= 0 || Height <= 0) return;
    const size_t Bytes = size_t(Width) * 4 * size_t(Height);
    // A row must stay addressable with an int pitch, as the window systems take it.
    if (Width > INT32_MAX / 4 || Bytes / 4 / size_t(Width) != size_t(Height))
        throw EOutOfResources("Cannot create a " + std::to_string(Width) + "x" +
                              std::to_string(Height) + " image: too large");
    if (Bytes >= MappedFrom && Bytes <= MappedUpTo) {
        // Fresh anonymous pages are zero.
        FPixels = static_cast<uint32_t*>(MapPixels(Bytes));
        FMapped = FPixels != nullptr;
    }
    if (FPixels == nullptr && Bytes < MappedFrom) {
        FPixels = new (std::nothrow) uint32_t[Bytes / 4];
        if (FPixels != nullptr) std::memset(FPixels, 0, Bytes);
    } else if (FPixels == nullptr) {
        FPixels = static_cast<uint32_t*>(std::calloc(Bytes / 4, 4));
        FCalloced = FPixels != nullptr;
    }
    if (FPixels == nullptr)
        throw EOutOfResources("Cannot create a " + std::to_string(Width) + "x" +
                              std::to_string(Height) + " image: out of memory");
    FWidth = Width;
    FHeight = Height;
}

TPixelImage::~TPixelImage() { Free(); }

TPixelImage::TPixelImage(TPixelImage&& Other) noexcept
    : FPixels(Other.FPixels), FWidth(Other.FWidth), FHeight(Other.FHeight), FMapped(Other.FMapped),
      FCalloced(Other.FCalloced) {
    Other.FPixels = nullptr;
    Other.FWidth = Other.FHeight = 0;
    Other.FMapped = Other.FCalloced = false;
}

TPixelImage& TPixelImage::operator=(TPixelImage&& Other) noexcept {
    if (this != &Other) {
        Free();
        FPixels = Other.FPixels;
        FWidth = Other.FWidth;
        FHeight = Other.FHeight;
        FMapped = Other.FMapped;
        FCalloced = Other.FCalloced;
        Other.FPixels = nullptr;
        Other.FWidth = Other.FHeight = 0;
        Other.FMapped = Other.FCalloced = false;
    }
    return *this;
}

void TPixelImage::Free() {
    if (FPixels == nullptr) return;
    if (FMapped)
        munmap(FPixels, MappingLength(size_t(FWidth) * 4 * size_t(FHeight)));
    else if (FCalloced)
        std::free(FPixels);
    else
        delete[] FPixels;
    FPixels = nullptr;
    FWidth = FHeight = 0;
    FMapped = FCalloced = false;
}

TPixelImage TPixelImage::Copy(TPixelView Source) {
    if (Source.Empty()) return {};
    TPixelImage Image(Source.Width, Source.Height);
    for (int Y = 0; Y < Source.Height; ++Y)
        std::memcpy(Image.Row(Y), Source.Row(Y), size_t(Source.Width) * 4);
    return Image;
}

void TPixelImage::Fill(uint32_t Pixel) {
    std::fill_n(FPixels, size_t(FWidth) * size_t(FHeight), Pixel);
}

TPixelImage EnlargePixels(TPixelView Source, int Factor) {
    if (Source.Empty() || Factor < 1) return {};
    if (int64_t{Source.Width} * Factor > (INT32_MAX / 4) ||
        int64_t{Source.Height} * Factor > INT32_MAX)
        throw EOutOfResources("Cannot enlarge an image: too large");
    TPixelImage Big(Source.Width * Factor, Source.Height * Factor);
    for (int Y = 0; Y < Source.Height; ++Y) {
        const uint32_t* From = Source.Row(Y);
        uint32_t* First = Big.Row(Y * Factor);
        for (int X = 0; X < Source.Width; ++X)
            std::fill_n(First + ptrdiff_t(X) * Factor, Factor, From[X]);
        for (int K = 1; K < Factor; ++K)
            std::memcpy(Big.Row(Y * Factor + K), First, size_t(Big.Width()) * 4);
    }
    return Big;
}

std::vector<uint8_t> EnlargeBytes(const std::vector<uint8_t>& Bytes, int Width, int Height,
                                  int Factor) {
    if (Width <= 0 || Height <= 0 || Factor < 1 || Bytes.size() != size_t(Width) * size_t(Height))
        return {};
    const size_t BigWidth = size_t(Width) * size_t(Factor);
    std::vector<uint8_t> Big(BigWidth * size_t(Height) * size_t(Factor));
    for (size_t Y = 0; Y < size_t(Height); ++Y) {
        uint8_t* First = Big.data() + Y * size_t(Factor) * BigWidth;
        for (size_t X = 0; X < size_t(Width); ++X)
            std::fill_n(First + X * size_t(Factor), Factor, Bytes[Y * size_t(Width) + X]);
        for (size_t K = 1; K < size_t(Factor); ++K)
            std::memcpy(First + K * BigWidth, First, BigWidth);
    }
    return Big;
}

const std::vector<uint32_t>& StandardPalette(TPixelFormat Format) {
    static const std::vector<uint32_t> One = MakeStandardPalette(pf1bit),
                                       Four = MakeStandardPalette(pf4bit),
                                       Eight = MakeStandardPalette(pf8bit), None;
    switch (Format) {
    case pf1bit:
        return One;
    case pf4bit:
        return Four;
    case pf8bit:
        return Eight;
    default:
        return None;
    }
}

int NearestPaletteIndex(const std::vector<uint32_t>& Palette, uint32_t Pixel) {
    int Best = 0;
    int64_t BestDistance = INT64_MAX;
    for (size_t I = 0; I < Palette.size(); ++I) {
        const int64_t DR = int64_t((Palette[I] >> 16) & 0xFF) - ((Pixel >> 16) & 0xFF);
        const int64_t DG = int64_t((Palette[I] >> 8) & 0xFF) - ((Pixel >> 8) & 0xFF);
        const int64_t DB = int64_t(Palette[I] & 0xFF) - (Pixel & 0xFF);
        const int64_t D = DR * DR + DG * DG + DB * DB;
        if (D < BestDistance) {
            BestDistance = D;
            Best = static_cast<int>(I);
            if (D == 0) break;
        }
    }
    return Best;
}
