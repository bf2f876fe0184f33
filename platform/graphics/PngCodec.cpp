#include "graphics/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Exception.h"
#include "graphics/Pixels.h"

namespace {

[[noreturn]] void Fail(const std::string& Why) {
    throw EInvalidGraphic("Invalid PNG image: " + Why);
}

// What libpng's callbacks share with the reader. Plain data only: libpng leaves a failing call
// with longjmp, which must not pass over anything with a destructor.
struct TPngSource {
    const uint8_t* Data = nullptr;
    size_t Size = 0, Pos = 0;
    size_t Held = 0; // bytes libpng holds now
    char Error[128] = {};
};

void ReadBytes(png_structp Png, png_bytep Out, size_t Count) {
    auto* S = static_cast<TPngSource*>(png_get_io_ptr(Png));
    if (S->Size - S->Pos < Count) png_error(Png, "truncated file");
    std::memcpy(Out, S->Data + S->Pos, Count);
    S->Pos += Count;
}

void OnError(png_structp Png, png_const_charp Message) {
    auto* S = static_cast<TPngSource*>(png_get_error_ptr(Png));
    std::snprintf(S->Error, sizeof S->Error, "%s", Message);
    png_longjmp(Png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng's memory, counted: each block carries its size in front, and a request that would take
// the total past PngMaxLibraryMemory fails (libpng then raises "out of memory").
constexpr size_t BlockHead = alignof(std::max_align_t);

png_voidp Allocate(png_structp Png, png_alloc_size_t Size) {
    auto* S = static_cast<TPngSource*>(png_get_mem_ptr(Png));
    if (Size > PngMaxLibraryMemory - S->Held) return nullptr;
    auto* Block = static_cast<uint8_t*>(std::malloc(BlockHead + Size));
    if (Block == nullptr) return nullptr;
    std::memcpy(Block, &Size, sizeof Size);
    S->Held += Size;
    return Block + BlockHead;
}

void Free(png_structp Png, png_voidp Pointer) {
    if (Pointer == nullptr) return;
    auto* S = static_cast<TPngSource*>(png_get_mem_ptr(Png));
    uint8_t* Block = static_cast<uint8_t*>(Pointer) - BlockHead;
    png_alloc_size_t Size;
    std::memcpy(&Size, Block, sizeof Size);
    S->Held -= Size;
    std::free(Block);
}

// Reads the header and sets the reading up to give 8-bit B, G, R, A bytes for each pixel, which
// is a 32-bit ARGB pixel in memory; RawBits gets the bits of a pixel as stored. False when
// libpng failed (the message is in the source).
bool ReadHead(png_structp Png, png_infop Info, unsigned* RawBits) {
    if (setjmp(png_jmpbuf(Png))) return false;
    png_read_info(Png, Info);
    *RawBits = unsigned(png_get_bit_depth(Png, Info)) * png_get_channels(Png, Info);
    const int ColorType = png_get_color_type(Png, Info);
    png_set_expand(Png); // palettes, grey below 8 bits and transparency chunks
    png_set_scale_16(Png);
    if (ColorType == PNG_COLOR_TYPE_GRAY || ColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(Png);
    if (!(ColorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(Png, Info, PNG_INFO_tRNS))
        png_set_filler(Png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(Png);
    png_set_interlace_handling(Png);
    png_read_update_info(Png, Info);
    return true;
}

bool ReadRows(png_structp Png, png_bytepp Rows) {
    if (setjmp(png_jmpbuf(Png))) return false;
    png_read_image(Png, Rows);
    return true;
}

// The bytes of image data the file's chunks hold (IDAT), up to its end or its first broken chunk.
uint64_t ImageDataBytes(const uint8_t* Data, size_t Size) {
    uint64_t Total = 0;
    for (size_t Pos = 8; Size - Pos >= 12;) {
        const uint32_t Length = png_get_uint_32(Data + Pos);
        if (std::memcmp(Data + Pos + 4, "IDAT", 4) == 0) Total += Length;
        if (Length > Size - Pos - 12) break;
        Pos += 12 + size_t(Length);
    }
    return Total;
}

struct TReadStruct {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~TReadStruct() { png_destroy_read_struct(&Png, Info != nullptr ? &Info : nullptr, nullptr); }
};

} // namespace

bool IsPngData(const uint8_t* Data, size_t Size) {
    return Data != nullptr && Size >= 8 && png_sig_cmp(Data, 0, 8) == 0;
}

TPngImage DecodePng(const uint8_t* Data, size_t Size, int64_t MaxPixels, int MaxSide) {
    if (!IsPngData(Data, Size)) Fail("no PNG signature");
    TPngSource Source;
    Source.Data = Data;
    Source.Size = Size;
    TReadStruct R;
    R.Png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &Source, OnError, OnWarning, &Source,
                                     Allocate, Free);
    if (R.Png == nullptr) throw EOutOfResources("Cannot start reading a PNG image");
    R.Info = png_create_info_struct(R.Png);
    if (R.Info == nullptr) throw EOutOfResources("Cannot start reading a PNG image");
    png_set_read_fn(R.Png, &Source, ReadBytes);
    png_set_user_limits(R.Png, PngMaxSide, PngMaxSide);
    png_set_chunk_cache_max(R.Png, 32);
    png_set_chunk_malloc_max(R.Png, 1024 * 1024);
    // Only the chunks that make the pixels are kept; text, profiles and the rest are skipped
    // unread.
    static const png_byte Skipped[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(R.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(R.Png, PNG_HANDLE_CHUNK_NEVER, Skipped, int(sizeof Skipped / 5));

    unsigned RawBits = 0;
    if (!ReadHead(R.Png, R.Info, &RawBits)) Fail(Source.Error);
    const png_uint_32 W = png_get_image_width(R.Png, R.Info),
                      H = png_get_image_height(R.Png, R.Info);
    const auto Side = png_uint_32(std::clamp(MaxSide, 0, PngMaxSide));
    if (W == 0 || H == 0 || W > Side || H > Side)
        Fail("its size " + std::to_string(W) + "x" + std::to_string(H) + " is over " +
             std::to_string(Side) + " pixels a side");
    if (int64_t(W) * int64_t(H) > std::min(MaxPixels, PngMaxPixels)) Fail("too many pixels");
    if (png_get_rowbytes(R.Png, R.Info) != size_t(W) * 4) Fail("unexpected row layout");
    // Deflate makes at most 1032 bytes of one: a file whose image data cannot hold its rows is
    // refused before they are allocated.
    if (ImageDataBytes(Data, Size) * 1100 + 1100 < uint64_t(W) * H * RawBits / 8)
        Fail("too little image data for its size");

    TPngImage Image;
    Image.Width = int(W);
    Image.Height = int(H);
    Image.Pixels = TPixelImage(Image.Width, Image.Height);
    std::vector<png_bytep> Rows(H);
    for (png_uint_32 Y = 0; Y < H; ++Y)
        Rows[Y] = reinterpret_cast<png_bytep>(Image.Pixels.Row(int(Y)));
    if (!ReadRows(R.Png, Rows.data())) Fail(Source.Error);

    // The alpha byte goes to Alpha too; the pixels keep it, as read.
    bool Opaque = true;
    Image.Alpha.resize(size_t(W) * H);
    for (int Y = 0; Y < Image.Height; ++Y) {
        const uint32_t* P = Image.Pixels.Row(Y);
        uint8_t* A = Image.Alpha.data() + size_t(Y) * W;
        for (png_uint_32 X = 0; X < W; ++X) {
            A[X] = static_cast<uint8_t>(P[X] >> 24);
            Opaque = Opaque && A[X] == 0xFF;
        }
    }
    if (Opaque) Image.Alpha = std::vector<uint8_t>();
    return Image;
}
